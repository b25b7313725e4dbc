// Values and the writer (reading is in nrbf_read.cpp).
#include "platform/store/nrbf.hpp"

#include <utility>

#include "platform/store/nrbf_records.hpp"

namespace eng::nrbf {

using namespace records;

namespace {

// Collects the output bytes in a string; the methods append the basic encodings that Write
// combines into records.
class Out {
 public:
  void U8(uint8_t v) { s_.push_back(static_cast<char>(v)); }
  void I32(int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    // Lowest byte first, whatever the machine's own order: 258 becomes 02 01 00 00. Shifting the
    // unsigned copy keeps negative values well defined.
    for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(u >> (8 * i)));
  }
  void Lps(std::string_view text) {
    uint32_t len = static_cast<uint32_t>(text.size());
    // The length goes out seven bits at a time, lowest first, with the high bit set while more
    // follow: 300 becomes AC 02. The do-while makes an empty text still write its single 0 byte.
    do {
      uint8_t b = len & 0x7F;
      len >>= 7;
      U8(len ? (b | 0x80) : b);
    } while (len);
    s_.append(text);
  }
  // Picks the shortest record for a run of nulls: one byte for a single null, two for 2 to 255,
  // five from 256 up. The run must not be 0; Write checks that before calling.
  void Nulls(size_t run) {
    if (run == 1) {
      U8(kObjectNull);
    } else if (run < 256) {
      U8(kNullMultiple256);
      U8(static_cast<uint8_t>(run));
    } else {
      U8(kNullMultiple);
      I32(static_cast<int32_t>(run));
    }
  }
  std::string Take() { return std::move(s_); }

 private:
  std::string s_;
};

}  // namespace

// True for the null kind and also for a string or array kind that holds no value. Write stores
// both as a null record, but the latter keeps its declared type.
bool Value::IsNull() const {
  switch (kind()) {
    case Kind::Null: return true;
    case Kind::Int: return false;
    case Kind::Str: return !AsStr()->has_value();
    case Kind::StrArray: return !AsStrArray()->has_value();
    case Kind::IntArray: return !AsIntArray()->has_value();
  }
  return false;
}

// The pointer goes into members, so a Set that adds a member can invalidate it.
const Value* Object::Find(std::string_view name) const {
  for (const Member& m : members)
    if (m.name == name) return &m.value;
  return nullptr;
}

void Object::Set(std::string_view name, Value value) {
  for (Member& m : members)
    if (m.name == name) {
      // Replaced in place, so the member keeps its position, which is also its position in the
      // written output.
      m.value = std::move(value);
      return;
    }
  members.push_back({std::string(name), std::move(value)});
}

// The typed getters return nullopt for a missing member and for one of another kind, without
// converting. For strings and arrays a null value gives nullopt as well.
std::optional<int32_t> Object::GetInt(std::string_view name) const {
  const Value* v = Find(name);
  if (!v || !v->AsInt()) return std::nullopt;
  return *v->AsInt();
}

std::optional<std::string> Object::GetString(std::string_view name) const {
  const Value* v = Find(name);
  if (!v || !v->AsStr()) return std::nullopt;
  return *v->AsStr();
}

std::optional<StringArray> Object::GetStringArray(std::string_view name) const {
  const Value* v = Find(name);
  if (!v || !v->AsStrArray()) return std::nullopt;
  return *v->AsStrArray();
}

std::optional<Int32Array> Object::GetIntArray(std::string_view name) const {
  const Value* v = Find(name);
  if (!v || !v->AsIntArray()) return std::nullopt;
  return *v->AsIntArray();
}

std::string Write(const Object& obj) {
  Out out;
  out.U8(kHeader);
  out.I32(kRootId);
  out.I32(-1);  // no header object
  out.I32(1);
  out.I32(0);
  // Without a library name the class is written as a system class, and both the library record and
  // the library id after the types are left out.
  bool system = obj.libraryName.empty();
  if (!system) {
    out.U8(kLibrary);
    out.I32(kLibraryId);
    out.Lps(obj.libraryName);
  }
  out.U8(system ? kSystemClassWithMembersAndTypes : kClassWithMembersAndTypes);
  out.I32(kRootId);
  out.Lps(obj.className);
  out.I32(static_cast<int32_t>(obj.members.size()));
  for (const Member& m : obj.members) out.Lps(m.name);
  // Names, type tags, extra type data and values are four separate passes in the same member
  // order, since a reader matches them by position.
  for (const Member& m : obj.members) {
    switch (m.value.kind()) {
      case Value::Kind::Null: out.U8(kBtObject); break;
      case Value::Kind::Int: out.U8(kBtPrimitive); break;
      case Value::Kind::Str: out.U8(kBtString); break;
      case Value::Kind::StrArray: out.U8(kBtStringArray); break;
      case Value::Kind::IntArray: out.U8(kBtPrimitiveArray); break;
    }
  }
  // Of the tags used here only the two primitive ones carry extra data, so other members write
  // nothing in this pass.
  for (const Member& m : obj.members)
    if (m.value.kind() == Value::Kind::Int || m.value.kind() == Value::Kind::IntArray) out.U8(kPrimInt32);
  if (!system) out.I32(kLibraryId);

  int32_t nextId = kFirstValueId;
  std::vector<std::pair<int32_t, const Value*>> arrays;
  for (const Member& m : obj.members) {
    const Value& v = m.value;
    if (const int32_t* i = v.AsInt()) {
      out.I32(*i);
    } else if (v.IsNull()) {
      out.U8(kObjectNull);
    } else if (const auto* s = v.AsStr()) {
      out.U8(kObjectString);
      out.I32(nextId++);
      out.Lps(**s);
    } else {
      // An array member holds only a reference; its contents follow after the last member under
      // the same id. Ids count up in writing order: with first id n, a string, then an array of
      // one string, take n, n+1 and n+2 for the item.
      out.U8(kMemberReference);
      out.I32(nextId);
      arrays.emplace_back(nextId++, &v);
    }
  }
  for (const auto& [id, v] : arrays) {
    if (const auto* ints = v->AsIntArray()) {
      out.U8(kArraySinglePrimitive);
      out.I32(id);
      out.I32(static_cast<int32_t>((*ints)->size()));
      out.U8(kPrimInt32);
      for (int32_t i : **ints) out.I32(i);
      continue;
    }
    const StringArray& items = **v->AsStrArray();
    out.U8(kArraySingleString);
    out.I32(id);
    out.I32(static_cast<int32_t>(items.size()));
    // Nulls are counted and written as one record before the next string, so "a", null, null, "b"
    // gives three records while the array length stays 4.
    size_t nulls = 0;
    for (const auto& item : items) {
      if (!item) {
        ++nulls;
        continue;
      }
      if (nulls) out.Nulls(nulls);
      nulls = 0;
      out.U8(kObjectString);
      out.I32(nextId++);
      out.Lps(*item);
    }
    // Nulls at the end have no string after them to trigger the write.
    if (nulls) out.Nulls(nulls);
  }
  out.U8(kMessageEnd);
  return out.Take();
}

}  // namespace eng::nrbf
