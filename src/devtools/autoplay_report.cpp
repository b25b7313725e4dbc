// The balance report as a page a designer reads: the JSON's figures drawn as
// inline SVG, so the file opens anywhere with nothing beside it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "devtools/autoplay.hpp"

namespace cascade {

namespace {

using nlohmann::json;

// Turns the report's JSON into one HTML string. AutoplayReportPage reads the summary fields and
// the perGame array and passes the games to one function per chart or table, joining the pieces in
// reading order. A chart function reduces the games to bars or points, builds a Chart with the
// data range, adds shapes and finishes with Svg, which puts axes and labels round them. The range
// has to be final when the Chart is built, because shapes become pixels as they are added. Text
// from the report passes through Escape, which works one character at a time, so the ampersands it
// writes are not escaped again.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Values within 1e-9 of a whole number print without decimals, others with one, so 3.0 gives 3 and
// 2.54 gives 2.5. Both pixel positions and visible labels use it.
std::string Num(double v) {
  char buf[32];
  if (std::fabs(v - std::round(v)) < 1e-9 && std::fabs(v) < 1e15)
    std::snprintf(buf, sizeof buf, "%.0f", v);
  else
    std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

// Round tick steps (1, 2, 5 times a power of ten) for a range, about n of them.
std::vector<double> Ticks(double lo, double hi, int n = 5) {
  // Written as a negation so that NaN ends here too. An empty range gets a single tick, and log10
  // below never sees zero.
  if (!(hi > lo)) return {lo};
  const double raw = (hi - lo) / n, mag = std::pow(10.0, std::floor(std::log10(raw)));
  double step = mag;
  // For 0 to 240 with n = 5, raw is 48 and mag 10; 1 and 2 times mag are too small, so the step is
  // 50. The 10 catches a raw above 5 times mag.
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (raw <= m * mag) {
      step = m * mag;
      break;
    }
  std::vector<double> out;
  // Starts at the first multiple of step at or above lo. The small allowance keeps a tick that
  // falls on hi when repeated addition has drifted slightly past it.
  for (double t = std::ceil(lo / step) * step; t <= hi + step * 1e-9; t += step) out.push_back(t);
  return out;
}

// One chart: a plot area with axes; x may be logarithmic. Shapes are added in
// data coordinates.
class Chart {
 public:
  // x0_ and x1_ are held in axis units, meaning exponents when logX is set, while y stays in data
  // units. A flat y range is widened by 1 so that Y never divides by zero.
  Chart(std::string title, double x0, double x1, double y0, double y1, bool logX = false)
      : title_(std::move(title)), logX_(logX), x0_(Fx(x0)), x1_(Fx(x1)), y0_(y0), y1_(y1 > y0 ? y1 : y0 + 1) {
    // The same guard for x, made after Fx because two different values below 1 both become 0 on a
    // log axis.
    if (!(x1_ > x0_)) x1_ = x0_ + 1;
  }

  // Maps the data range onto pixels 56 to 540: on a linear axis from 0 to 200, x = 100 lands at
  // 298.
  double X(double x) const { return kLeft + (Fx(x) - x0_) / (x1_ - x0_) * kPlotW; }
  // SVG's y grows downwards, so the fraction is subtracted: y0_ lands at 252, the bottom of the
  // plot, and y1_ at 12.
  double Y(double y) const { return kTop + kPlotH - (y - y0_) / (y1_ - y0_) * kPlotH; }

  void Bar(double xa, double xb, double y, const std::string& tip) {
    // The half pixel shift and the width cut by 1 leave a gap between neighbouring bars, and the
    // minimum width of 1 keeps a narrow bar visible. The title element is what browsers show on
    // hover.
    body_ << "<rect x=\"" << Num(X(xa) + 0.5) << "\" y=\"" << Num(Y(y)) << "\" width=\""
          << Num(std::max(1.0, X(xb) - X(xa) - 1)) << "\" height=\"" << Num(Y(y0_) - Y(y))
          << "\" fill=\"#4a7fd0\"><title>" << Escape(tip) << "</title></rect>\n";
  }
  void Line(const std::vector<std::pair<double, double>>& pts, const std::string& colour, bool step = false) {
    if (pts.empty()) return;
    body_ << "<polyline fill=\"none\" stroke=\"" << colour << "\" stroke-width=\"2\" points=\"";
    for (std::size_t i = 0; i < pts.size(); ++i) {
      // A corner at the new x with the old y holds each value until the next point: (0, 4) then
      // (30, 3) runs level to 30 and drops there.
      if (step && i > 0) body_ << Num(X(pts[i].first)) << "," << Num(Y(pts[i - 1].second)) << " ";
      body_ << Num(X(pts[i].first)) << "," << Num(Y(pts[i].second)) << " ";
    }
    body_ << "\"/>\n";
  }
  // The area between two lines over the same xs.
  void Band(const std::vector<double>& xs, const std::vector<double>& lo, const std::vector<double>& hi) {
    // Goes along hi from left to right and back along lo, so the outline closes without crossing
    // itself. lo and hi need at least as many entries as xs.
    if (xs.empty()) return;
    body_ << "<polygon fill=\"#4a7fd0\" fill-opacity=\"0.2\" points=\"";
    for (std::size_t i = 0; i < xs.size(); ++i) body_ << Num(X(xs[i])) << "," << Num(Y(hi[i])) << " ";
    for (std::size_t i = xs.size(); i-- > 0;) body_ << Num(X(xs[i])) << "," << Num(Y(lo[i])) << " ";
    body_ << "\"/>\n";
  }
  void Note(const std::string& text) { note_ = text; }

  std::string Svg(const std::string& xLabel, const std::string& yLabel) const {
    std::ostringstream o;
    o << "<figure><figcaption>" << Escape(title_) << "</figcaption>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\""
      << kW << "\" height=\"" << kH << "\" viewBox=\"0 0 " << kW << " " << kH << "\" role=\"img\">\n";
    o << "<g stroke=\"#ccc\" font-size=\"11\" fill=\"#444\">\n";
    for (double t : Ticks(y0_, y1_)) {
      o << "<line x1=\"" << kLeft << "\" x2=\"" << kLeft + kPlotW << "\" y1=\"" << Num(Y(t)) << "\" y2=\"" << Num(Y(t))
        << "\"/><text stroke=\"none\" x=\"" << kLeft - 6 << "\" y=\"" << Num(Y(t) + 4) << "\" text-anchor=\"end\">"
        << Num(t) << "</text>\n";
    }
    for (double t : XTicks())
      o << "<text stroke=\"none\" x=\"" << Num(X(t)) << "\" y=\"" << kTop + kPlotH + 16
        << "\" text-anchor=\"middle\">" << Num(t) << "</text>\n";
    // The shapes go in after the grid so that they are painted over its lines; among themselves
    // they keep the order in which they were added.
    o << "</g>\n" << body_.str();
    o << "<g font-size=\"12\" fill=\"#222\"><text x=\"" << kLeft + kPlotW / 2 << "\" y=\"" << kH - 4
      << "\" text-anchor=\"middle\">" << Escape(xLabel) << "</text><text transform=\"translate(14," << kTop + kPlotH / 2
      << ") rotate(-90)\" text-anchor=\"middle\">" << Escape(yLabel) << "</text></g>\n</svg>";
    if (!note_.empty()) o << "<p class=\"note\">" << Escape(note_) << "</p>";
    o << "</figure>\n";
    return o.str();
  }

 private:
  static constexpr int kW = 560, kH = 300, kLeft = 56, kTop = 12, kPlotW = 484, kPlotH = 240;

  // The clamp to 1 keeps log10 away from zero and negative values, which all sit at exponent 0.
  double Fx(double x) const { return logX_ ? std::log10(std::max(x, 1.0)) : x; }
  std::vector<double> XTicks() const {
    if (!logX_) return Ticks(x0_, x1_);
    std::vector<double> out;
    // x0_ and x1_ are exponents here, so a range of 1.75 to 3.25 gives 100 and 1000. The ticks are
    // returned in data units because Svg passes them through X, which takes the logarithm again.
    for (double p = std::ceil(x0_); p <= x1_ + 1e-9; ++p) out.push_back(std::pow(10.0, p));
    return out;
  }

  std::string title_, note_;
  // Must stay declared before x0_ and x1_: members are initialised in declaration order, and their
  // initialisers call Fx, which reads this flag.
  bool logX_;
  double x0_, x1_, y0_, y1_;
  std::ostringstream body_;
};

// A missing, null or non-numeric member reads as 0. g itself must be an object, since value throws
// on other types.
double Field(const json& g, const char* name) { return g.value(name, json()).is_number() ? g[name].get<double>() : 0; }

// Scores spread over orders of magnitude: bins a quarter of a decade wide.
std::string ScoreHistogram(const json& games) {
  std::vector<double> scores;
  int zero = 0;
  for (const json& g : games) {
    const double s = Field(g, "score");
    // A log axis has no place for zero, so games below 1 are only counted, for the note under the
    // chart.
    if (s >= 1)
      scores.push_back(s);
    else
      ++zero;
  }
  if (scores.empty()) return "<p>No game scored.</p>\n";
  const auto [lo, hi] = std::minmax_element(scores.begin(), scores.end());
  // Bin numbers are floor(4 * log10(score)): 1500 gives 12 and 2000 gives 13, bin 12 running from
  // 1000 to about 1778. The counting loop must use the same formula, or its index could leave the
  // range b0 to b1.
  const int b0 = static_cast<int>(std::floor(std::log10(*lo) * 4)), b1 = static_cast<int>(std::floor(std::log10(*hi) * 4));
  std::vector<int> count(static_cast<std::size_t>(b1 - b0 + 1), 0);
  for (double s : scores) ++count[static_cast<std::size_t>(static_cast<int>(std::floor(std::log10(s) * 4)) - b0)];
  const double most = *std::max_element(count.begin(), count.end());
  // The axis ends at the upper edge of the last bin, so it has width even when all scores share
  // one bin.
  Chart c("Score (log scale): games per quarter decade", std::pow(10.0, b0 / 4.0), std::pow(10.0, (b1 + 1) / 4.0), 0,
          most, true);
  for (std::size_t i = 0; i < count.size(); ++i) {
    const double a = std::pow(10.0, (b0 + static_cast<int>(i)) / 4.0), b = std::pow(10.0, (b0 + static_cast<int>(i) + 1) / 4.0);
    // The edges are rounded inwards to whole scores, so neighbouring tips do not overlap: one ends
    // at 1778 and the next starts at 1779.
    if (count[i]) c.Bar(a, b, count[i], Num(std::ceil(a)) + " to " + Num(std::floor(b)) + ": " + Num(count[i]) + " games");
  }
  char note[160];
  std::snprintf(note, sizeof note, "lowest %.0f, highest %.0f (%.0f times the lowest)%s", *lo, *hi, *hi / *lo,
                zero ? (", " + std::to_string(zero) + " games scored nothing").c_str() : "");
  c.Note(note);
  return c.Svg("score", "games");
}

// Games still playing after each move; those stopped by the move cap end it.
std::string Survival(const json& games) {
  std::vector<int> moves;
  for (const json& g : games) moves.push_back(static_cast<int>(Field(g, "moves")));
  std::sort(moves.begin(), moves.end());
  const int last = moves.empty() ? 1 : std::max(1, moves.back());
  Chart c("Games still playing after each move", 0, last, 0, static_cast<double>(moves.size()));
  std::vector<std::pair<double, double>> pts{{0, static_cast<double>(moves.size())}};
  // Only the last of a run of equal move counts adds a point, with the number of games that went
  // further. Moves 30, 50, 50, 80 give 4 at the start, then 3 at 30, 1 at 50 and 0 at 80. This
  // relies on the sort above.
  for (std::size_t i = 0; i < moves.size(); ++i)
    if (i + 1 == moves.size() || moves[i + 1] != moves[i])
      pts.push_back({moves[i], static_cast<double>(moves.size() - i - 1)});
  c.Line(pts, "#4a7fd0", true);
  return c.Svg("move", "games playing");
}

// The level each game had reached by a move, p10 to p90 across the games
// still playing then, and the median.
std::string LevelOverMoves(const json& games) {
  int last = 1, top = 1;
  for (const json& g : games) {
    last = std::max(last, static_cast<int>(Field(g, "moves")));
    top = std::max(top, static_cast<int>(Field(g, "level")));
  }
  std::vector<double> xs, p10, p50, p90;
  // Keeps the number of samples down for long games, as each sample rescans the games: 1000 moves
  // are read every 8.
  const int step = std::max(1, last / 120);
  for (int m = 0; m <= last; m += step) {
    std::vector<double> levels;
    for (const json& g : games) {
      // A finished game drops out of later samples, so the median can fall even though no game
      // loses a level here.
      if (Field(g, "moves") < m) continue;
      double level = g.value("startLevel", 1);
      // levelUps has one entry per level gained, so a move that gained two levels is listed twice
      // and counts twice.
      for (const json& up : g.value("levelUps", json::array()))
        if (up.is_number() && up.get<int>() <= m) ++level;
      levels.push_back(level);
    }
    if (levels.empty()) break;
    std::sort(levels.begin(), levels.end());
    // Takes the lower rank without interpolating, so the lines show levels that games really had:
    // with 5 games, q = 0.9 gives index 3.
    auto at = [&](double q) { return levels[static_cast<std::size_t>(q * static_cast<double>(levels.size() - 1))]; };
    xs.push_back(m);
    p10.push_back(at(0.1));
    p50.push_back(at(0.5));
    p90.push_back(at(0.9));
  }
  Chart c("Level over moves: median, and p10 to p90 of the games still playing", 0, last, 1, top);
  c.Band(xs, p10, p90);
  std::vector<std::pair<double, double>> median;
  for (std::size_t i = 0; i < xs.size(); ++i) median.push_back({xs[i], p50[i]});
  c.Line(median, "#1d4f9c");
  return c.Svg("move", "level");
}

std::string First2048(const json& games) {
  std::vector<int> at;
  // Games without a 2048 carry null here, which is not a number, so they go into the note's count
  // instead.
  for (const json& g : games)
    if (g.value("first2048Move", json()).is_number()) at.push_back(g["first2048Move"].get<int>());
  const std::string none = Num(static_cast<double>(games.size() - at.size())) + " of " +
                           Num(static_cast<double>(games.size())) + " games made no 2048";
  if (at.empty()) return "<figure><figcaption>First 2048</figcaption><p>" + none + ".</p></figure>\n";
  const auto [lo, hi] = std::minmax_element(at.begin(), at.end());
  // Width is rounded up past a twentieth of the span, so the index stays below bins. Moves 100 to
  // 150 give width 3, and move 150 falls in bin 16.
  const int bins = 20, width = std::max(1, (*hi - *lo) / bins + 1);
  std::vector<int> count(bins + 1, 0);
  for (int m : at) ++count[static_cast<std::size_t>((m - *lo) / width)];
  Chart c("The move that made each game's first 2048", *lo, *lo + width * static_cast<double>(bins + 1), 0,
          *std::max_element(count.begin(), count.end()));
  for (int i = 0; i <= bins; ++i)
    if (count[static_cast<std::size_t>(i)])
      c.Bar(*lo + i * width, *lo + (i + 1) * width, count[static_cast<std::size_t>(i)],
            "moves " + Num(*lo + i * width) + " to " + Num(*lo + (i + 1) * width - 1) + ": " +
                Num(count[static_cast<std::size_t>(i)]) + " games");
  c.Note(none);
  return c.Svg("move", "games");
}

std::string ThemesOverGames(const json& games) {
  double top = 1;
  std::vector<std::pair<double, double>> pts;
  for (std::size_t i = 0; i < games.size(); ++i) {
    pts.push_back({static_cast<double>(i + 1), Field(games[i], "themesUnlocked")});
    top = std::max(top, pts.back().second);
  }
  // The axis runs to at least 2 so that a single game still leaves it some width.
  Chart c("Themes unlocked by each game's end", 1, std::max<double>(2, static_cast<double>(games.size())), 0, top);
  c.Line(pts, "#c0701a", true);
  return c.Svg("game", "themes unlocked");
}

std::string SpreadTable(const json& report) {
  std::ostringstream o;
  o << "<table><tr><th></th><th>p10</th><th>p25</th><th>median</th><th>p75</th><th>p90</th><th>mean</th></tr>\n";
  // A named copy, because items() refers to the object it walks and a temporary would be gone
  // before the loop ran. nlohmann::json sorts its keys, so the rows come out alphabetically, not
  // in the order of the console table.
  const json fields = report.value("fields", json::object());
  for (const auto& [name, f] : fields.items()) {
    o << "<tr><th>" << Escape(name) << "</th>";
    for (const char* k : {"p10", "p25", "p50", "p75", "p90", "mean"}) o << "<td>" << Num(Field(f, k)) << "</td>";
    o << "</tr>\n";
  }
  o << "</table>\n";
  return o.str();
}

std::string GamesTable(const json& games, const std::string& policy) {
  std::ostringstream o;
  o << "<details><summary>Every game, with the line that plays it again</summary>\n<table class=\"games\"><tr>"
       "<th>game</th><th>seed</th><th>score</th><th>moves</th><th>highest</th><th>2048s</th><th>multiplier</th>"
       "<th>level</th><th>themes</th><th>popups</th><th>end</th><th>again</th></tr>\n";
  for (std::size_t i = 0; i < games.size(); ++i) {
    const json& g = games[i];
    // Read as a 64-bit integer, not through Field, because a double would round seeds above 2^53
    // and the printed command would then deal another game.
    const std::string seed = g.value("seed", json()).is_number() ? std::to_string(g["seed"].get<std::uint64_t>()) : "";
    o << "<tr id=\"game-" << i + 1 << "\"><td>" << i + 1 << "</td><td>" << seed << "</td>";
    // The order of these keys must match the header cells above, from score to popups.
    for (const char* k : {"score", "moves", "highestCard", "clears2048", "multiplier", "level", "themesUnlocked", "popups"})
      o << "<td>" << Num(Field(g, k)) << "</td>";
    o << "<td>" << (g.value("gameOver", false) ? "game over" : "move cap") << "</td><td><code>"
      << (seed.empty() ? "" : Escape("cascade --autoplay 1 --seed " + seed + " --policy " + policy)) << "</code></td></tr>\n";
  }
  o << "</table></details>\n";
  return o.str();
}

}  // namespace

// run.json becomes run.html and run.txt becomes run.txt.html. The result always differs from path,
// so WriteAutoplayReport can write the page without overwriting the JSON. The ending is matched by
// case, and a bare .json only gets .html added.
std::string AutoplayReportPagePath(const std::string& path) {
  const std::string json = ".json";
  if (path.size() > json.size() && path.compare(path.size() - json.size(), json.size(), json) == 0)
    return path.substr(0, path.size() - json.size()) + ".html";
  return path + ".html";
}

// Absent members fall back to defaults, so a report without perGame still yields a page, with
// empty charts or a line of text in their place. A member of the wrong type makes value throw.
std::string AutoplayReportPage(const nlohmann::json& report) {
  const json games = report.value("perGame", json::array());
  const std::string policy = report.value("policy", std::string("simple"));
  std::ostringstream o;
  o << "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Autoplay: " << Escape(policy) << ", "
    << games.size() << " games</title>\n<style>body{font:14px sans-serif;margin:24px;color:#222;max-width:1180px}"
       "figure{display:inline-block;margin:0 16px 24px 0;vertical-align:top}figcaption{font-weight:bold;margin-bottom:4px}"
       "table{border-collapse:collapse;margin:8px 0 16px}td,th{padding:2px 8px;text-align:right;border-bottom:1px solid #eee}"
       ".note{margin:2px 0;color:#555}code{font-size:12px}</style></head><body>\n";
  o << "<h1>Autoplay: " << Escape(policy) << " policy, " << games.size() << " games</h1>\n<p>"
    << report.value("gameOvers", 0) << " reached game over; " << report.value("clears2048", 0) << " 2048s in "
    << report.value("gamesWith2048", 0) << " games; the multiplier reached " << report.value("highestMultiplier", 1)
    << ". A seed deals its game again from a new player's start.</p>\n";
  o << SpreadTable(report);
  o << ScoreHistogram(games) << Survival(games) << LevelOverMoves(games) << First2048(games) << ThemesOverGames(games);
  o << GamesTable(games, policy);
  o << "</body></html>\n";
  return o.str();
}

}  // namespace cascade
