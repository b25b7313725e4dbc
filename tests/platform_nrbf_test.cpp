/*
 * Tests writing and reading one object graph in the .NET binary serialization format, using both
 * the engine's own writer and streams laid out byte by byte. Objects built in memory go through
 * Write and Read and must come back equal, while the builder produces record layouts that the
 * writer does not use, and broken ones. The hand-made bytes and the object they should decode to
 * are kept as a matching pair, so a change to one needs the same change to the other. Failures are
 * checked twice, through the error string and through the captured log. The last test cuts and
 * flips real files to cover damage nobody listed.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/core/log.hpp"
#include "platform/store/nrbf.hpp"

using namespace eng;
using namespace eng::nrbf;

namespace {

// Goes into the library record and comes back as the object's library name, so equality after a
// round trip covers this string too.
const char* kLib = "Cascade, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

// Gives the name the C# compiler uses for the field behind an auto-property: "score" becomes
// "<score>k__BackingField".
std::string Prop(const char* name) { return std::string("<") + name + ">k__BackingField"; }

// What the game stores, with the awkward values a real board produces.
Object MainSave() {
  Object o{"MainSave", kLib, {}};
  // Names and values are paired by index, so both lists and the loop bound of 7 have to change
  // together. discard gets -1, while UndoCount and XPCount take the two ends of the int32 range.
  const char* ints[] = {"score", "multiplier", "hCCounter", "discard", "UndoCount", "CurrentLevel", "XPCount"};
  int32_t v[] = {12840, 3, 0, -1, INT_MAX, 7, INT_MIN};
  for (int i = 0; i < 7; ++i) o.Set(Prop(ints[i]), Value::Int(v[i]));
  // Null and the empty string are different values and both must survive. The last entry needs
  // multi-byte UTF-8, so its byte length differs from its character count.
  o.Set("slots", Value::StrArray({"H5", std::nullopt, "", "Ω♠ queen"}));
  o.Set("SlotsCardTypes", Value::StrArray({std::nullopt, std::nullopt, std::nullopt, std::nullopt}));
  o.Set("SpawnCardTypes", Value::Str(std::nullopt));
  o.Set("spawn", Value::StrArray({"", "D3"}));
  o.Set("PowerupPoints", Value::IntArray({1, 0, 2, 0, 5}));
  o.Set("Version", Value::Int(2));
  return o;
}

// Little-endian byte builder for streams laid out by hand.
struct B {
  std::string s;
  B& u8(int v) { s.push_back(char(v)); return *this; }
  // The cast to unsigned makes the shifts well defined for negative values: 1 becomes 01 00 00 00
  // and -1 becomes FF FF FF FF.
  B& i32(int32_t v) {
    for (int i = 0; i < 4; ++i) u8(int((uint32_t(v) >> (8 * i)) & 0xFF));
    return *this;
  }
  B& raw(std::string_view r) { s.append(r); return *this; }
  // Writes the length in groups of seven bits, lowest first, with the top bit set while more
  // follow. A length of 300 gives 0xAC (44 plus the top bit) and then 0x02. The loop tests at its
  // end so that an empty string still gets its single zero byte.
  B& str(std::string_view t) {
    size_t n = t.size();
    do {
      u8(int((n & 0x7F) | (n > 0x7F ? 0x80 : 0)));
      n >>= 7;
    } while (n);
    return raw(t);
  }
  // Record type 0, then the root id, a header id of -1, and the major and minor version. The root
  // and major parameters exist so that tests can name a missing root or a foreign version.
  B& header(int32_t root = 1, int32_t major = 1) { return u8(0).i32(root).i32(-1).i32(major).i32(0); }
  B& lib(int32_t id = 2, std::string_view name = kLib) { return u8(12).i32(id).str(name); }
  B& objStr(int32_t id, std::string_view t) { return u8(6).i32(id).str(t); }
  B& ref(int32_t id) { return u8(9).i32(id); }
  B& null() { return u8(10); }
  // A run of nulls with a one-byte count. The variant below does the same with a four-byte count,
  // which runs over 255 need.
  B& nulls256(int n) { return u8(13).u8(n); }
  B& nulls(int32_t n) { return u8(14).i32(n); }
  B& strArray(int32_t id, int32_t len) { return u8(17).i32(id).i32(len); }
  B& objArray(int32_t id, int32_t len) { return u8(16).i32(id).i32(len); }
  // After the id and length comes the primitive type code 8, int32, and then the bare values
  // without any record type in front of them.
  B& intArray(int32_t id, std::vector<int32_t> v) {
    u8(15).i32(id).i32(int32_t(v.size())).u8(8);
    for (int32_t x : v) i32(x);
    return *this;
  }
  B& end() { return u8(11); }

  // A smaller save with one member of each kind: score (int), SpawnCardTypes
  // (string), slots and spawn (string[]), PowerupPoints (int[]).
  B& miniNames(int32_t id, std::string_view cls = "MainSave") {
    // The member count of 5 must match the names below, and their order is the order in which type
    // codes and values have to follow.
    i32(id).str(cls).i32(5);
    for (auto n : {Prop("score"), std::string("SpawnCardTypes"), std::string("slots"), std::string("spawn"),
                   std::string("PowerupPoints")})
      str(n);
    return *this;
  }
  // The first five codes are one per member: primitive, string, string array, string array,
  // primitive array. The two trailing 8s are the extra int32 codes that the two primitive members
  // need, and they come only after all five.
  B& miniTypes() { return u8(0).u8(1).u8(6).u8(6).u8(7).u8(8).u8(8); }
  // The library id stands after the type codes and must match the id given to lib(), which is 2 by
  // default in both.
  B& miniClass(int32_t id = 1, int32_t libId = 2) { return u8(5).miniNames(id).miniTypes().i32(libId); }
  // Member values 42, "D3", slots -> 4, spawn -> 5, PowerupPoints -> 6, with
  // the three arrays after it; the string is 3.
  B& miniValues() { return i32(42).objStr(3, "D3").ref(4).ref(5).ref(6); }
  // slots has length 4, filled by "H5", one run of two nulls and a reference to string 3. That
  // reference reuses the "D3" written inline by miniValues.
  B& miniArrays() {
    strArray(4, 4).objStr(7, "H5").nulls256(2).ref(3);
    strArray(5, 2).ref(3).null();
    return intArray(6, {1, 2, 3});
  }
};

// These bytes and the object built by Mini() describe the same save, and several tests rely on the
// two agreeing.
std::string MiniFile() { return B().header().lib().miniClass().miniValues().miniArrays().end().s; }

// The library is a parameter because a system class carries no library id and is expected to come
// back with an empty name.
Object Mini(std::string lib = kLib) {
  Object o{"MainSave", std::move(lib), {}};
  o.Set(Prop("score"), Value::Int(42));
  o.Set("SpawnCardTypes", Value::Str("D3"));
  o.Set("slots", Value::StrArray({"H5", std::nullopt, std::nullopt, "D3"}));
  o.Set("spawn", Value::StrArray({"D3", std::nullopt}));
  o.Set("PowerupPoints", Value::IntArray({1, 2, 3}));
  return o;
}

class NrbfTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::SetConsole(false); }
  void TearDown() override { Log::SetConsole(true); }
  // A fixture member, so each test starts with its own capture and sees no lines from another
  // test.
  LogCapture log;
};

TEST_F(NrbfTest, RoundTripKeepsEveryValueIncludingNullsAndEmptyStrings) {
  Object edge{"Edge", "", {}};  // a system-library class
  edge.Set("long", Value::Str(std::string(300, 'x')));  // two-byte length prefix
  edge.Set("manyNulls", Value::StrArray(StringArray(300, std::nullopt)));  // a run over 255
  // An absent array and an array with no elements are separate values, so both kinds are stored
  // for strings and for ints.
  edge.Set("noSlots", Value::StrArray(std::nullopt));
  edge.Set("noPoints", Value::IntArray(std::nullopt));
  edge.Set("emptySlots", Value::StrArray(StringArray{}));
  edge.Set("emptyPoints", Value::IntArray(Int32Array{}));
  edge.Set("untypedNull", Value::Null());
  for (const Object& obj : {MainSave(), edge, Object{"Empty", kLib, {}}}) {
    SCOPED_TRACE(obj.className);
    // Filled beforehand to show that a successful Read clears the string instead of leaving an old
    // message in it.
    std::string error = "stale";
    auto back = Read(Write(obj), &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, obj);
    EXPECT_EQ(error, "");
  }
  auto save = Read(Write(MainSave()));
  ASSERT_TRUE(save);
  EXPECT_EQ(save->GetInt(Prop("score")), 12840);
  // A stored null string reads as nullopt. GetInt further down also gives nullopt, both for a
  // member of another kind and for a name that does not exist, so the getters alone cannot tell
  // these cases apart.
  EXPECT_EQ(save->GetString("SpawnCardTypes"), std::nullopt);
  EXPECT_EQ(save->GetStringArray("slots"), (StringArray{"H5", std::nullopt, "", "Ω♠ queen"}));
  EXPECT_EQ(save->GetIntArray("PowerupPoints"), (Int32Array{1, 0, 2, 0, 5}));
  EXPECT_EQ(save->GetInt("slots"), std::nullopt);
  EXPECT_EQ(save->GetInt("missing"), std::nullopt);
  // Reading good data must not log anything, including the call made without an error string.
  EXPECT_TRUE(log.lines().empty());
}

// The writer's bytes checked against the documented layout, not against our
// own reader.
TEST_F(NrbfTest, WriterUsesTheDocumentedRecordLayout) {
  // One member for each form the writer must choose: an int, a null string, a real string, a
  // string array with a null run, and an int array.
  Object o{"C", "L", {}};
  o.Set("a", Value::Int(5));
  o.Set("s", Value::Str(std::nullopt));
  o.Set("t", Value::Str("x"));
  o.Set("arr", Value::StrArray({"y", std::nullopt, std::nullopt}));
  o.Set("p", Value::IntArray({7}));
  B want;
  want.header().lib(2, "L").u8(5).i32(1).str("C").i32(5).str("a").str("s").str("t").str("arr").str("p");
  // Five member codes, then the int32 codes for a and p, then library id 2. The null string s
  // still has the string code 1, because the code describes the declared kind and not the value.
  want.u8(0).u8(1).u8(1).u8(6).u8(7).u8(8).u8(8).i32(2);
  // Ids are part of the expected bytes: the root is 1, the library 2, "x" 3 and the two arrays 4
  // and 5. The string "y" inside the first array gets 6, after the arrays that the members already
  // refer to.
  want.i32(5).null().objStr(3, "x").ref(4).ref(5);
  // Two neighbouring nulls are expected as one run record with count 2, not as two single null
  // records.
  want.strArray(4, 3).objStr(6, "y").nulls256(2).intArray(5, {7}).end();
  EXPECT_EQ(Write(o), want.s);
}

TEST_F(NrbfTest, ReadsOtherConformingLayouts) {
  struct Case {
    const char* name;
    std::string bytes;
    Object want;
  };
  std::vector<Case> cases;
  cases.push_back({"our own mini layout", MiniFile(), Mini()});
  {
    // Arrays first, a string referenced before and after it appears, and a
    // library record in front of a member value.
    B b;
    b.header().lib();
    // This reference to string 3 comes before the string itself, so the reader cannot resolve
    // references while it is still going through the records.
    b.strArray(4, 4).objStr(7, "H5").nulls256(2).ref(3);
    b.intArray(6, {1, 2, 3});
    b.miniClass().i32(42).lib(9, "Other").objStr(3, "D3").ref(4).ref(5).ref(6);
    b.strArray(5, 2).ref(3).null().end();
    cases.push_back({"arrays before the class, shared string", b.s, Mini()});
  }
  {
    B b;
    b.header().lib().miniClass().miniValues();
    // Type 7 spells out the shape: id, array kind 0 for a plain single dimension, rank 1, length
    // 4, element code 1 for string. The next record uses kind 3, which adds a lower bound after
    // the length.
    b.u8(7).i32(4).u8(0).i32(1).i32(4).u8(1).objStr(7, "H5").nulls(2).ref(3);  // string[]
    b.u8(7).i32(5).u8(3).i32(1).i32(2).i32(0).u8(2).ref(3).nulls256(1);          // object[], offset 0
    b.u8(7).i32(6).u8(0).i32(1).i32(3).u8(0).u8(8).i32(1).i32(2).i32(3);         // int32[]
    cases.push_back({"BinaryArray records", b.end().s, Mini()});
  }
  {
    // No member types: ints come as typed primitives, arrays as object[].
    B b;
    // Type 3 carries names but no type codes, so the library id follows the names directly.
    b.header().lib().u8(3).miniNames(1).i32(2);
    // Without declared types an int has to bring its own: record type 8, then primitive code 8 for
    // int32, then 42.
    b.u8(8).u8(8).i32(42).objStr(3, "D3").ref(4).ref(5).ref(6);
    b.objArray(4, 4).objStr(7, "H5").null().null().ref(3);
    b.objArray(5, 2).ref(3).null().intArray(6, {1, 2, 3});
    cases.push_back({"ClassWithMembers", b.end().s, Mini()});
  }
  {
    // An earlier instance defines the layout; the root reuses it.
    B b;
    // Object 9 is a complete instance with score 7 and null for the rest. Its values differ from
    // the expected ones, so mixing up the two instances would show.
    b.header().lib().miniClass(9).i32(7).null().null().null().null();
    // Type 1 holds only the new id 1 and the id 9 whose names and types it borrows. The values
    // follow at once.
    b.u8(1).i32(1).i32(9).miniValues().miniArrays();
    cases.push_back({"ClassWithId", b.end().s, Mini()});
  }
  {
    B b;
    // Type 4 is the system class form: no library record and no library id after the types, hence
    // the empty library in the expected object.
    b.header().u8(4).miniNames(1).miniTypes().miniValues().miniArrays();
    cases.push_back({"SystemClassWithMembersAndTypes", b.end().s, Mini("")});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    auto got = Read(c.bytes, &error);
    ASSERT_TRUE(got) << error;
    EXPECT_EQ(*got, c.want);
  }
}

TEST_F(NrbfTest, RejectsMalformedStreamsWithAReason) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  // Stops right after the class layout, so each case using it supplies its own five member values,
  // starting with score.
  auto cls = [] { return B().header().lib().miniClass(); };
  std::string mini = MiniFile();
  B deep = B().header().lib();
  // Each class has one member, and its value is the next class record, which gives 40 levels
  // before the closing null.
  for (int i = 1; i <= 40; ++i) deep.u8(3).i32(i).str("N").i32(1).str("m").i32(2);
  deep.null();
  B big = B().header().lib();
  // Each array claims 2000 elements but costs 14 bytes, since one run record fills it. The 20
  // arrays together ask for 40000 elements.
  for (int i = 0; i < 20; ++i) big.objArray(10 + i, 2000).nulls(2000);
  // The 2000-byte string makes the file longer than any one array length, so a single array does
  // not exceed the file size and only the sum stands out.
  big.objStr(99, std::string(2000, 'p')).end();
  B shared = B().header().lib().miniClass().i32(42).objStr(3, std::string(2000, 'p')).ref(4).ref(5).ref(6);
  shared.objArray(4, 2000);
  // Every reference costs five bytes but stands for a 2000-byte string, so copying them all out
  // would take four million bytes.
  for (int i = 0; i < 2000; ++i) shared.ref(3);
  shared.strArray(5, 0).intArray(6, {}).end();

  // Each reason is only a fragment of the message. Some bytes explain themselves through it: 0x63
  // is record type 99, and a length byte of 0x7F promises 127 bytes where two follow. Most cases
  // break one thing in an otherwise ordinary stream, so that an earlier check does not answer for
  // the one being tested.
  std::vector<Case> cases = {
      {"empty", "", "truncated"},
      {"no header", B().u8(5).s, "does not start with a serialization header"},
      {"other version", B().header(1, 2).end().s, "unsupported format version 2.0"},
      {"unknown record", B().header().lib().u8(0x63).s, "unknown record type 99"},
      {"method call", B().header().u8(21).s, "unexpected record type 21"},
      {"string past end", B().header().u8(6).i32(3).u8(0x7F).raw("ab").s, "past the end"},
      {"six-byte length", B().header().u8(6).i32(3).raw("\xFF\xFF\xFF\xFF\xFF\x01").s, "bad length"},
      {"bad UTF-8", B().header().objStr(3, "\xC3\x28").end().s, "not valid UTF-8"},
      {"negative length", B().header().strArray(3, -1).end().s, "negative array length -1"},
      {"absurd length", B().header().strArray(3, INT_MAX).end().s, "more than the file holds"},
      {"absurd int array", B().header().u8(15).i32(3).i32(1 << 29).u8(8).i32(1).end().s, "more than the file holds"},
      {"absurd member count", B().header().lib().u8(5).i32(1).str("C").i32(1 << 30).s, "member count"},
      {"unknown member type", B().header().lib().u8(5).i32(1).str("C").i32(1).str("m").u8(9).i32(2).s,
       "unknown member type 9"},
      {"null run too long", B().header().strArray(3, 2).nulls256(3).end().s, "overruns its array"},
      {"null run as member", cls().i32(42).nulls256(2).s, "null run outside an array"},
      {"duplicate id", B().header().objStr(3, "a").objStr(3, "b").end().s, "object id 3 is defined twice"},
      {"unknown library", B().header().lib().miniClass(1, 7).s, "names library 7"},
      {"unknown layout", B().header().u8(1).i32(1).i32(42).s, "reuses the layout of 42"},
      {"jagged array", B().header().u8(7).i32(3).u8(1).i32(1).i32(0).u8(6).end().s, "unsupported array shape"},
      {"missing MessageEnd", mini.substr(0, mini.size() - 1), "without MessageEnd"},
      {"trailing garbage", mini + "x", "1 bytes of trailing data"},
      {"root missing", B().header(8).lib().miniClass().miniValues().miniArrays().end().s, "root object 8 is missing"},
      {"root not a class", B().header(3).objStr(3, "x").end().s, "not a class instance"},
      {"dangling reference", cls().i32(42).objStr(3, "D3").ref(99).ref(5).ref(6).miniArrays().end().s,
       "dangling reference to object 99"},
      {"member refers to root", cls().i32(42).objStr(3, "D3").ref(1).ref(5).ref(6).miniArrays().end().s,
       "reference cycle through object 1"},
      {"array holds itself",
       cls().i32(42).objStr(3, "D3").ref(4).ref(5).ref(6).objArray(4, 1).ref(4).strArray(5, 0).intArray(6, {}).end().s,
       "reference cycle through object 4"},
      {"string member holds int array", cls().i32(42).ref(6).ref(4).ref(5).ref(6).miniArrays().objStr(3, "D3").end().s,
       "'SpawnCardTypes' is declared String but holds an int32 array"},
      {"int array member holds strings", cls().i32(42).objStr(3, "D3").ref(4).ref(5).ref(4).miniArrays().end().s,
       "'PowerupPoints' is declared a primitive array but holds an array"},
      {"array element not a string",
       cls().i32(42).objStr(3, "D3").ref(4).ref(5).ref(6).objArray(4, 1).u8(8).u8(8).i32(1).strArray(5, 0)
           .intArray(6, {}).end().s,
       "array 4 holds a value that is not a string"},
      {"int64 member",
       B().header().lib().u8(5).i32(1).str("C").i32(1).str("m").u8(0).u8(9).i32(2).i32(0).i32(0).end().s,
       "primitive type other than int32"},
      {"nested too deeply", deep.s, "nested too deeply"},
      {"null runs add up", big.s, "array length 2000 at byte"},
      {"shared string multiplied", shared.s, "too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without clearing, a line left by an earlier case could satisfy the log check below.
    log.Clear();
    std::string error;
    EXPECT_FALSE(Read(c.bytes, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_TRUE(log.Contains("Save file unreadable: " + error)) << error;
  }
}

// Every cut of a good file is an error, and flipped bytes never crash (run
// this under the asan preset too).
TEST_F(NrbfTest, EveryTruncationAndByteFlipFailsCleanly) {
  for (const std::string& file : {Write(MainSave()), MiniFile()}) {
    // Stops one short of the full size, because the complete file is valid.
    for (size_t n = 0; n < file.size(); ++n) {
      std::string error;
      EXPECT_FALSE(Read(std::string_view(file).substr(0, n), &error)) << "prefix " << n;
      EXPECT_FALSE(error.empty()) << "prefix " << n;
    }
    for (size_t i = 0; i < file.size(); ++i)
      for (int flip : {0x01, 0x80, 0xFF}) {
        std::string bad = file;
        // The three masks flip the lowest bit, the highest bit and the whole byte.
        bad[i] = char(bad[i] ^ flip);
        std::string error;
        // A flipped byte may still leave a valid file, for instance when it only changes an int
        // value. Success is therefore accepted, and only a failure has to explain itself.
        if (!Read(bad, &error)) {
          EXPECT_FALSE(error.empty()) << "byte " << i;
        }
      }
  }
}

}  // namespace
