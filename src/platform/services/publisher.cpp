#include "platform/services/publisher.hpp"

#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/core/log.hpp"
#include "platform/files/files.hpp"

namespace eng {

void LocalPublisher::Record(const std::string& kind, const std::string& detail) {
  events_.push_back(kind + ":" + detail);
  std::ofstream out(files::Join(files::DataFolder(), "events.jsonl"), std::ios::app);
  out << nlohmann::json{{"event", kind}, {"detail", detail}}.dump() << "\n";
}

void LocalPublisher::GameStarted(const std::string& level) { Record("gameStarted", level); }

void LocalPublisher::GameFinished(bool levelCompleted, int score, const std::string& level) {
  Record("gameFinished", Str(levelCompleted ? "completed" : "not completed", " score=", score, " level=", level));
}

void LocalPublisher::GameFinished(int score) { Record("gameFinished", Str("score=", score)); }

void LocalPublisher::CustomEvent(const std::string& name, const std::string& value) {
  Record("custom", name + "=" + value);
}

void LocalPublisher::DesignEvent(const std::string& name) { Record("design", name); }

void LocalPublisher::ShowRewardedVideo(std::function<void(bool)> done) {
  Record("rewardedVideo", "unavailable");
  if (done) done(false);
}

std::string LocalPublisher::CohortName() {
  ++cohortRequests_;
  return "";
}

}  // namespace eng
