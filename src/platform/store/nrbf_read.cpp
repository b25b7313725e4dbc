// Reading a save: records parsed into nodes, references followed, and the
// root object built, within a budget per input byte.
#include "platform/store/nrbf.hpp"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "platform/core/log.hpp"
#include "platform/store/nrbf_records.hpp"

namespace eng::nrbf {

using namespace records;

namespace {

// Inline class records may nest; a save needs one level, so this is generous.
constexpr int kMaxDepth = 32;
// Null runs and shared references let a few bytes stand for many elements;
// everything built while reading is charged against this much per input byte.
constexpr size_t kBudgetPerByte = 4;
// A flat allowance on top, so a 100-byte file may build 4 * 100 + 1024 = 1424 units. A unit is one
// member, one array item or one byte of copied string.
constexpr size_t kBudgetBase = 1024;

const char* BinaryTypeName(uint8_t bt) {
  switch (bt) {
    case kBtPrimitive: return "a primitive";
    case kBtString: return "String";
    case kBtObject: return "Object";
    case kBtSystemClass: return "a system class";
    case kBtClass: return "a class";
    case kBtObjectArray: return "Object[]";
    case kBtStringArray: return "String[]";
    case kBtPrimitiveArray: return "a primitive array";
  }
  return "an unknown type";
}

// Bytes a fixed-size primitive takes; 0 for the variable-size and invalid ones.
size_t PrimitiveSize(uint8_t prim) {
  switch (prim) {
    case kPrimBoolean: case kPrimByte: case kPrimSByte: return 1;
    case kPrimInt16: case kPrimUInt16: return 2;
    case kPrimInt32: case kPrimUInt32: case kPrimSingle: return 4;
    case kPrimInt64: case kPrimUInt64: case kPrimDouble: case kPrimTimeSpan: case kPrimDateTime: return 8;
  }
  return 0;
}

// Char and Decimal have no fixed size, so PrimitiveSize gives 0 for them and they are named here.
// Every other code with size 0 is invalid.
bool IsPrimitive(uint8_t prim) { return PrimitiveSize(prim) != 0 || prim == kPrimChar || prim == kPrimDecimal; }

// Strict check: stray or missing continuation bytes, overlong forms, surrogates and code points
// above 0x10FFFF all fail. An empty string passes.
bool ValidUtf8(std::string_view s) {
  // Smallest code point that needs n continuation bytes, indexed by n. The bytes C0 80 decode to 0
  // with n = 1, and 0 < 0x80 marks them as overlong.
  static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  size_t i = 0;
  while (i < s.size()) {
    uint8_t c = static_cast<uint8_t>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t n;
    uint32_t cp;
    if ((c & 0xE0) == 0xC0) {
      n = 1, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      n = 2, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      n = 3, cp = c & 0x07;
    } else {
      return false;
    }
    // i is below the size here, so the subtraction cannot wrap.
    if (s.size() - i - 1 < n) return false;
    for (size_t k = 1; k <= n; ++k) {
      uint8_t d = static_cast<uint8_t>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n + 1;
  }
  return true;
}

// ---------------------------------------------------------------- reading

struct TypeInfo {
  uint8_t bt = kBtObject;
  uint8_t prim = 0;  // for Primitive and PrimitiveArray
};

// A class layout, stored under the id of the object that declared it so that later kClassWithId
// records can share it. When typed is set, types runs parallel to memberNames; otherwise it is
// empty.
struct ClassMeta {
  std::string name;
  std::string library;
  std::vector<std::string> memberNames;
  bool typed = false;
  std::vector<TypeInfo> types;
};

// A member value or array item before references are followed.
struct Slot {
  // kOther is a primitive other than int32. Its bytes are skipped and only the fact is kept, so
  // that ResolveMember or ResolveStrings can refuse it by name.
  enum Kind : uint8_t { kNull, kInt, kOther, kRef } kind;
  int32_t v = 0;  // the int, or the referenced id
};

// One object of the stream, kept in nodes_ under its id. The kind decides which fields are filled;
// kOtherArray fills none, since its items are dropped.
struct Node {
  enum Kind : uint8_t { kString, kClass, kRefArray, kIntArray, kOtherArray } kind;
  // Set while the object is being resolved. Reaching it again through a reference then means a
  // cycle.
  bool visiting = false;
  int32_t metaId = 0;  // kClass: the record whose metadata this instance uses
  std::string text;    // kString
  // For kClass one slot per member, in the order of the metadata names; for kRefArray one per
  // item.
  std::vector<Slot> slots;
  Int32Array ints;
};

// Works in two phases. Run first turns every record into a node, leaving references as ids, then
// builds the Object from the root node. Position, budget and the first error are carried through
// both phases, so one Parser serves one Run.
class Parser {
 public:
  // Only a view of the input is held, so the bytes must outlive the parser.
  explicit Parser(std::string_view in) : in_(in), budget_(kBudgetPerByte * in.size() + kBudgetBase) {}

  std::optional<Object> Run();
  const std::string& error() const { return error_; }

 private:
  // Keeps the first message, which is the closest to the cause, and returns false so that callers
  // can fail and report in one statement.
  bool Fail(std::string msg) {
    if (error_.empty()) error_ = std::move(msg);
    return false;
  }
  size_t Left() const { return in_.size() - pos_; }
  bool Need(size_t n, const char* what) {
    // Compares with what is left instead of adding n to pos_, so a huge n cannot overflow. Every
    // advance of pos_ is checked first, which keeps pos_ within the input and Left() from
    // wrapping.
    if (n <= Left()) return true;
    return Fail(Str("truncated: ", what, " at byte ", pos_, " runs past the end of the ", in_.size(), "-byte file"));
  }
  bool U8(uint8_t* v, const char* what) {
    if (!Need(1, what)) return false;
    *v = static_cast<uint8_t>(in_[pos_++]);
    return true;
  }
  bool I32(int32_t* v, const char* what) {
    if (!Need(4, what)) return false;
    uint32_t u = 0;
    // Little-endian whatever the host order: 01 02 00 00 gives 1 + 2 * 256 = 513.
    for (int i = 0; i < 4; ++i) u |= uint32_t(static_cast<uint8_t>(in_[pos_ + i])) << (8 * i);
    pos_ += 4;
    *v = static_cast<int32_t>(u);
    return true;
  }
  bool Skip(size_t n, const char* what) {
    if (!Need(n, what)) return false;
    pos_ += n;
    return true;
  }
  // A count read from the stream, each item taking at least `each` bytes.
  bool Count(int32_t n, size_t each, const char* what) {
    if (n < 0) return Fail(Str("negative ", what, " ", n, " at byte ", pos_));
    // Dividing avoids an overflow in n * each. With 10 bytes left and 4 per item the limit is 10 /
    // 4 = 2, so a count of 3 is refused before anything is allocated.
    if (size_t(n) > Left() / each) return Fail(Str(what, " ", n, " at byte ", pos_, " is more than the file holds"));
    return true;
  }
  // Spent budget is never given back, so a string referenced ten times is paid for ten times.
  bool Charge(size_t n) {
    if (n > budget_) return Fail("object graph too large for the size of the file");
    budget_ -= n;
    return true;
  }
  bool Lps(std::string* out, const char* what);
  bool ReadLibrary();
  bool ReadPrimitive(uint8_t prim, Slot* out);
  bool ReadTypeInfo(TypeInfo* t, bool member);
  bool ReadValue(const TypeInfo* t, int depth, std::vector<Slot>* out, size_t maxNulls);
  bool ReadRecord(uint8_t type, int depth, int32_t* id);
  bool ReadClass(uint8_t type, int depth, int32_t* id);
  bool ReadArray(uint8_t type, int depth, int32_t* id);
  bool ReadItems(int32_t length, const TypeInfo& t, int depth, Node* node);
  bool NewNode(int32_t id, Node::Kind kind);
  bool UnexpectedRecord(uint8_t type, const char* where);

  bool ResolveMember(const Slot& s, const TypeInfo* t, const std::string& name, Value* out);
  bool ResolveStrings(int32_t id, Node& node, StringArray* out);

  std::string_view in_;
  size_t pos_ = 0;
  size_t budget_;
  std::string error_;
  std::unordered_map<int32_t, std::string> libraries_;
  std::unordered_map<int32_t, ClassMeta> metas_;
  // Nested records add entries while callers hold references to others. That works because
  // unordered_map does not move its elements on insertion; a container that does would leave those
  // references dangling.
  std::unordered_map<int32_t, Node> nodes_;
};

// Reads a string with its length in front, seven bits per byte, low group first, the high bit
// meaning that more follow. AC 02 is 0x2C + (2 << 7) = 44 + 256 = 300. *out is assigned only after
// the length and the UTF-8 have been checked.
bool Parser::Lps(std::string* out, const char* what) {
  size_t start = pos_;
  uint32_t len = 0;
  for (int i = 0;; ++i) {
    uint8_t b;
    if (!U8(&b, what)) return false;
    // Four bytes give 28 bits, so the fifth may add only three more to stay within a positive
    // int32. A continuation bit here also exceeds 0x07 and is refused.
    if (i == 4 && b > 0x07) return Fail(Str("bad length of ", what, " at byte ", start));
    len |= uint32_t(b & 0x7F) << (7 * i);
    if (!(b & 0x80)) break;
    if (i == 4) return Fail(Str("bad length of ", what, " at byte ", start));
  }
  if (len > Left()) return Fail(Str(what, " at byte ", start, " has length ", len, ", past the end of the file"));
  std::string_view s = in_.substr(pos_, len);
  if (!ValidUtf8(s)) return Fail(Str(what, " at byte ", start, " is not valid UTF-8"));
  out->assign(s);
  pos_ += len;
  return true;
}

bool Parser::ReadLibrary() {
  int32_t id;
  std::string name;
  if (!I32(&id, "library id") || !Lps(&name, "library name")) return false;
  // emplace leaves an existing entry alone and reports it in second, which is how a repeated id is
  // noticed.
  if (!libraries_.emplace(id, std::move(name)).second) return Fail(Str("library id ", id, " is defined twice"));
  return true;
}

// Consumes exactly one value of the given type, so that the next read starts in the right place.
// Only an int32 keeps its value.
bool Parser::ReadPrimitive(uint8_t prim, Slot* out) {
  if (prim == kPrimInt32) {
    *out = {Slot::kInt, 0};
    return I32(&out->v, "int32 value");
  }
  *out = {Slot::kOther, 0};
  // A size of 0 falls through to the variable-size types and, after them, to the error.
  if (size_t n = PrimitiveSize(prim)) return Skip(n, "primitive value");
  if (prim == kPrimDecimal) {
    std::string ignored;
    return Lps(&ignored, "decimal value");
  }
  if (prim == kPrimChar) {
    uint8_t lead;
    if (!U8(&lead, "char value")) return false;
    // The lead byte tells how many bytes follow: 0xE2 matches the three-byte pattern, so 2 more
    // are skipped. 9 marks a byte that cannot start a character.
    size_t more = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : 9;
    if (more == 9) return Fail(Str("bad char value at byte ", pos_ - 1));
    return Skip(more, "char value");
  }
  return Fail(Str("unknown primitive type ", int(prim), " at byte ", pos_));
}

// The caller has already set t->bt; this reads whatever extra data that type carries. Class names
// and library ids are not kept but must be consumed, or everything after them would be read from
// the wrong position. The member flag only picks a word for the error.
bool Parser::ReadTypeInfo(TypeInfo* t, bool member) {
  std::string ignored;
  int32_t libraryId;
  switch (t->bt) {
    case kBtPrimitive:
    case kBtPrimitiveArray:
      if (!U8(&t->prim, "primitive type")) return false;
      if (!IsPrimitive(t->prim)) return Fail(Str("unknown primitive type ", int(t->prim), " at byte ", pos_ - 1));
      return true;
    case kBtSystemClass: return Lps(&ignored, "class name");
    case kBtClass: return Lps(&ignored, "class name") && I32(&libraryId, "library id");
    case kBtString:
    case kBtObject:
    case kBtObjectArray:
    case kBtStringArray: return true;
  }
  return Fail(Str("unknown ", member ? "member" : "item", " type ", int(t->bt)));
}

// Registers an id with an empty node whose contents come later. Classes and arrays call it before
// reading their contents, so a nested record that reuses the id is refused.
bool Parser::NewNode(int32_t id, Node::Kind kind) {
  if (id == 0) return Fail(Str("object id 0 (not allowed) before byte ", pos_));
  if (!nodes_.emplace(id, Node{kind}).second) return Fail(Str("object id ", id, " is defined twice"));
  return true;
}

// Call it right after reading the type byte, because the reported position is pos_ - 1. Codes 18
// to 20 and those above 22 are called unknown; the rest are known codes in the wrong place.
bool Parser::UnexpectedRecord(uint8_t type, const char* where) {
  size_t at = pos_ - 1;
  if (type > kArraySingleString && type != kMethodCall && type != kMethodReturn)
    return Fail(Str("unknown record type ", int(type), " at byte ", at));
  return Fail(Str("unexpected record type ", int(type), " ", where, " at byte ", at));
}

// One member value or array item; null runs are only legal in arrays, where
// maxNulls is how many items are still to come.
bool Parser::ReadValue(const TypeInfo* t, int depth, std::vector<Slot>* out, size_t maxNulls) {
  // A declared primitive is stored as bare bytes with no record byte in front. Any other value,
  // and any value without a declared type, starts with a record type.
  if (t && t->bt == kBtPrimitive) {
    Slot s;
    if (!ReadPrimitive(t->prim, &s)) return false;
    out->push_back(s);
    return true;
  }
  uint8_t type;
  if (!U8(&type, "value record")) return false;
  // A library may be defined just ahead of the nested class that names it, so such records are
  // taken in before the value itself.
  while (type == kLibrary) {
    if (!ReadLibrary() || !U8(&type, "value record")) return false;
  }
  switch (type) {
    case kMemberPrimitiveTyped: {
      uint8_t prim;
      Slot s;
      if (!U8(&prim, "primitive type") || !ReadPrimitive(prim, &s)) return false;
      out->push_back(s);
      return true;
    }
    case kMemberReference: {
      int32_t id;
      if (!I32(&id, "reference")) return false;
      // Only the sign is checked here. The target may come later in the stream, so Run checks that
      // it exists.
      if (id <= 0) return Fail(Str("reference to invalid id ", id, " at byte ", pos_ - 4));
      out->push_back({Slot::kRef, id});
      return true;
    }
    case kObjectNull: out->push_back({Slot::kNull, 0}); return true;
    case kNullMultiple256:
    case kNullMultiple: {
      size_t at = pos_ - 1;
      int32_t n;
      if (type == kNullMultiple256) {
        uint8_t b;
        if (!U8(&b, "null count")) return false;
        n = b;
      } else if (!I32(&n, "null count")) {
        return false;
      }
      // ReadClass passes 0, so a run can never fill several members at once.
      if (maxNulls == 0) return Fail(Str("null run outside an array at byte ", at));
      if (n <= 0) return Fail(Str("null run of ", n, " at byte ", at));
      // With 3 items still to come a run of 4 is refused, which keeps the slot count from passing
      // the array length.
      if (size_t(n) > maxNulls) return Fail(Str("null run of ", n, " at byte ", at, " overruns its array"));
      out->insert(out->end(), size_t(n), Slot{Slot::kNull, 0});
      return true;
    }
    case kClassWithId:
    case kSystemClassWithMembers:
    case kClassWithMembers:
    case kSystemClassWithMembersAndTypes:
    case kClassWithMembersAndTypes:
    case kObjectString:
    case kBinaryArray:
    case kArraySinglePrimitive:
    case kArraySingleObject:
    case kArraySingleString: {
      int32_t id;
      // A nested object goes into nodes_ like a top-level one and the slot holds just its id, so
      // inline and referenced objects are resolved the same way.
      if (!ReadRecord(type, depth + 1, &id)) return false;
      out->push_back({Slot::kRef, id});
      return true;
    }
  }
  return UnexpectedRecord(type, "as a value");
}

bool Parser::ReadRecord(uint8_t type, int depth, int32_t* id) {
  // All nesting passes through here: ReadValue calls ReadRecord, which calls ReadClass or
  // ReadArray, which call ReadValue again. Top-level records have depth 0, so depth 32 is accepted
  // and 33 refused, which bounds the stack use.
  if (depth > kMaxDepth) return Fail(Str("objects nested too deeply at byte ", pos_ - 1));
  if (type == kObjectString) {
    std::string text;
    if (!I32(id, "string id") || !Lps(&text, "string")) return false;
    if (!NewNode(*id, Node::kString)) return false;
    nodes_[*id].text = std::move(text);
    return true;
  }
  if (type == kBinaryArray || type == kArraySinglePrimitive || type == kArraySingleObject ||
      type == kArraySingleString)
    return ReadArray(type, depth, id);
  return ReadClass(type, depth, id);
}

bool Parser::ReadClass(uint8_t type, int depth, int32_t* id) {
  int32_t metaId;
  if (type == kClassWithId) {
    // This record carries two ids and no names or types; its member values follow the layout
    // stored under metaId.
    if (!I32(id, "object id") || !I32(&metaId, "metadata id")) return false;
    if (!metas_.count(metaId))
      return Fail(Str("object ", *id, " reuses the layout of ", metaId, ", which has not appeared"));
  } else {
    ClassMeta meta;
    int32_t count;
    // Each member name takes at least its length byte, so the count is checked against one byte
    // per member before the vector is sized.
    if (!I32(id, "object id") || !Lps(&meta.name, "class name") || !I32(&count, "member count") ||
        !Count(count, 1, "member count"))
      return false;
    meta.memberNames.resize(size_t(count));
    for (auto& name : meta.memberNames)
      if (!Lps(&name, "member name")) return false;
    meta.typed = type == kClassWithMembersAndTypes || type == kSystemClassWithMembersAndTypes;
    if (meta.typed) {
      if (!Need(size_t(count), "member types")) return false;
      meta.types.resize(size_t(count));
      // The type bytes of all members come first, then their extra data in the same order, hence
      // two loops. Need has covered these bytes, so they are read directly.
      for (auto& t : meta.types) t.bt = static_cast<uint8_t>(in_[pos_++]);
      for (auto& t : meta.types)
        if (!ReadTypeInfo(&t, true)) return false;
    }
    if (type == kClassWithMembers || type == kClassWithMembersAndTypes) {
      int32_t libraryId;
      if (!I32(&libraryId, "library id")) return false;
      auto lib = libraries_.find(libraryId);
      if (lib == libraries_.end())
        return Fail(Str("class '", meta.name, "' names library ", libraryId, ", which has not appeared"));
      meta.library = lib->second;
    }
    metaId = *id;
    // Stored before the member values are read, so a nested object may already reuse the layout of
    // the class around it. A repeated id leaves the older layout in place and is refused by
    // NewNode just below.
    metas_.emplace(*id, std::move(meta));
  }
  if (!NewNode(*id, Node::kClass)) return false;
  // Nested classes may add to metas_ during the loop below; this reference stays valid through
  // that.
  const ClassMeta& meta = metas_.at(metaId);
  size_t count = meta.memberNames.size();
  // Every member takes at least a byte, so this also bounds what metadata
  // reuse can make a short stream build.
  if (!Need(count, "member values") || !Charge(count)) return false;
  std::vector<Slot> slots;
  slots.reserve(count);
  // With null runs ruled out each call appends exactly one slot, so slots[i] belongs to
  // memberNames[i]. Run depends on that pairing.
  for (size_t i = 0; i < count; ++i)
    if (!ReadValue(meta.typed ? &meta.types[i] : nullptr, depth, &slots, 0)) return false;
  Node& node = nodes_.at(*id);
  node.metaId = metaId;
  node.slots = std::move(slots);
  return true;
}

bool Parser::ReadArray(uint8_t type, int depth, int32_t* id) {
  int32_t length;
  TypeInfo item;
  if (type == kBinaryArray) {
    uint8_t shape;
    int32_t rank;
    if (!I32(id, "array id") || !U8(&shape, "array kind") || !I32(&rank, "array rank")) return false;
    // The kind byte and the four rank bytes have been read by now, so pos_ - 5 points back at the
    // kind.
    if (shape > 5) return Fail(Str("unknown array kind ", int(shape), " at byte ", pos_ - 5));
    // Saves only hold flat zero-based arrays; other shapes are legal but unused.
    if ((shape != 0 && shape != 3) || rank != 1)
      return Fail(Str("unsupported array shape (kind ", int(shape), ", rank ", rank, ") at byte ", pos_ - 5));
    if (!I32(&length, "array length")) return false;
    // Kind 3 stores a lower bound after the length, kind 0 does not. A zero bound makes both the
    // same flat array.
    if (shape == 3) {
      int32_t lower;
      if (!I32(&lower, "array lower bound")) return false;
      if (lower != 0) return Fail(Str("array lower bound ", lower, " is not 0"));
    }
    if (!U8(&item.bt, "item type") || !ReadTypeInfo(&item, false)) return false;
  } else {
    if (!I32(id, "array id") || !I32(&length, "array length")) return false;
    if (type == kArraySinglePrimitive) {
      item.bt = kBtPrimitive;
      if (!U8(&item.prim, "primitive type")) return false;
      if (!IsPrimitive(item.prim)) return Fail(Str("unknown primitive type ", int(item.prim), " at byte ", pos_ - 1));
    } else {
      item.bt = type == kArraySingleString ? kBtString : kBtObject;
    }
  }
  // The item type decides the node kind, not the record type, so an int32 array ends up as
  // kIntArray whether it came as kBinaryArray or kArraySinglePrimitive.
  Node::Kind kind = item.bt != kBtPrimitive ? Node::kRefArray
                    : item.prim == kPrimInt32 ? Node::kIntArray
                                              : Node::kOtherArray;
  if (!NewNode(*id, kind)) return false;
  return ReadItems(length, item, depth, &nodes_.at(*id));
}

bool Parser::ReadItems(int32_t length, const TypeInfo& t, int depth, Node* node) {
  if (t.bt == kBtPrimitive && t.prim == kPrimInt32) {
    // Four bytes per item are confirmed before the resize, so the I32 calls below cannot run out
    // of input and their results are not checked.
    if (!Count(length, 4, "array length") || !Charge(size_t(length))) return false;
    node->ints.resize(size_t(length));
    for (auto& v : node->ints) I32(&v, "array item");
    return true;
  }
  if (t.bt == kBtPrimitive) {
    // Every primitive takes at least one byte, so the bytes left bound the loop. The values are
    // read only to step over them.
    if (!Count(length, 1, "array length")) return false;
    Slot ignored;
    for (int32_t i = 0; i < length; ++i)
      if (!ReadPrimitive(t.prim, &ignored)) return false;
    return true;
  }
  // One null run can stand for the whole array, so the bytes left do not
  // bound its length; the budget does.
  if (length < 0) return Fail(Str("negative array length ", length, " at byte ", pos_));
  if (size_t(length) > budget_)
    return Fail(Str("array length ", length, " at byte ", pos_, " is more than the file holds"));
  // Cannot fail, since the length was compared with the budget just above.
  Charge(size_t(length));
  // Items may hold nested records that add nodes; fill a local list so the
  // node is touched only once they are all read.
  std::vector<Slot> slots;
  slots.reserve(size_t(length));
  const TypeInfo* itemType = t.bt == kBtString ? nullptr : &t;
  // Each call adds at least one slot and no more than are missing, so the loop ends at exactly
  // length. For length 5, a string and then a null run of 4 give sizes 1 and 5.
  while (slots.size() < size_t(length))
    if (!ReadValue(itemType, depth, &slots, size_t(length) - slots.size())) return false;
  node->slots = std::move(slots);
  return true;
}

// Builds the array from its slots, copying each string. Slots and text are charged apart: ten
// references to one 1000-byte string cost 10 + 10 * 1000 = 10010 units.
bool Parser::ResolveStrings(int32_t id, Node& node, StringArray* out) {
  if (!Charge(node.slots.size())) return false;
  // Lets an array that contains itself be reported as a cycle. On failure the flag stays set, as
  // the whole read ends there.
  node.visiting = true;
  out->reserve(node.slots.size());
  for (const Slot& s : node.slots) {
    if (s.kind == Slot::kNull) {
      out->emplace_back();
      continue;
    }
    if (s.kind != Slot::kRef) return Fail(Str("array ", id, " holds a value that is not a string"));
    // Run has already checked that every reference has a node, so at() finds it.
    Node& item = nodes_.at(s.v);
    if (item.visiting) return Fail(Str("reference cycle through object ", s.v));
    if (item.kind != Node::kString)
      return Fail(Str("array ", id, " holds object ", s.v, ", which is not a string"));
    if (!Charge(item.text.size())) return false;
    out->emplace_back(item.text);
  }
  node.visiting = false;
  return true;
}

// Checks what a slot holds against the declared type and turns it into a Value. Without a declared
// type the member counts as Object, which accepts an int32, a string, a string array, an int32
// array or null.
bool Parser::ResolveMember(const Slot& s, const TypeInfo* t, const std::string& name, Value* out) {
  uint8_t want = t ? t->bt : uint8_t(kBtObject);  // untyped members may hold anything
  // want can be one of these two only when t is set, so t is not null when it is read here.
  if ((want == kBtPrimitive || want == kBtPrimitiveArray) && t->prim != kPrimInt32)
    return Fail(Str("member '", name, "' has a primitive type other than int32"));
  if (want == kBtClass || want == kBtSystemClass)
    return Fail(Str("member '", name, "' is declared as a class, which a save never holds"));
  auto mismatch = [&](const char* holds) {
    return Fail(Str("member '", name, "' is declared ", BinaryTypeName(want), " but holds ", holds));
  };
  switch (s.kind) {
    case Slot::kInt:
      if (want != kBtPrimitive && want != kBtObject) return mismatch("an int32");
      *out = Value::Int(s.v);
      return true;
    case Slot::kOther: return Fail(Str("member '", name, "' holds a primitive other than int32"));
    case Slot::kNull:
      // The declared type survives in the null, so a null String differs from a null String[].
      // Only Object reaches the default, because a declared primitive is never read as a null.
      switch (want) {
        case kBtString: *out = Value::Str(std::nullopt); break;
        case kBtStringArray:
        case kBtObjectArray: *out = Value::StrArray(std::nullopt); break;
        case kBtPrimitiveArray: *out = Value::IntArray(std::nullopt); break;
        default: *out = Value::Null(); break;
      }
      return true;
    case Slot::kRef: break;
  }
  Node& node = nodes_.at(s.v);
  if (node.visiting) return Fail(Str("reference cycle through object ", s.v));
  switch (node.kind) {
    case Node::kString:
      if (want != kBtString && want != kBtObject) return mismatch("a string");
      // Each member gets its own copy, so every reference to a shared string is charged again.
      if (!Charge(node.text.size())) return false;
      *out = Value::Str(node.text);
      return true;
    case Node::kRefArray: {
      // Object[] and Object are accepted too, provided that each item proves to be a string or
      // null in ResolveStrings.
      if (want != kBtStringArray && want != kBtObjectArray && want != kBtObject) return mismatch("an array");
      StringArray items;
      if (!ResolveStrings(s.v, node, &items)) return false;
      *out = Value::StrArray(std::move(items));
      return true;
    }
    case Node::kIntArray:
      if (want != kBtPrimitiveArray && want != kBtObject) return mismatch("an int32 array");
      if (!Charge(node.ints.size())) return false;
      *out = Value::IntArray(node.ints);
      return true;
    case Node::kClass: return mismatch("a class instance");
    case Node::kOtherArray: return mismatch("an array of a primitive other than int32");
  }
  return mismatch("something unknown");
}

std::optional<Object> Parser::Run() {
  uint8_t type;
  int32_t rootId, headerId, major, minor;
  if (!U8(&type, "header")) return std::nullopt;
  if (type != kHeader) {
    Fail("does not start with a serialization header");
    return std::nullopt;
  }
  if (!I32(&rootId, "root id") || !I32(&headerId, "header id") || !I32(&major, "version") ||
      !I32(&minor, "version"))
    return std::nullopt;
  if (major != 1 || minor != 0) {
    Fail(Str("unsupported format version ", major, ".", minor));
    return std::nullopt;
  }
  for (;;) {
    if (Left() == 0) {
      Fail(Str("stream ends at byte ", pos_, " without MessageEnd"));
      return std::nullopt;
    }
    // Cannot fail, because Left() was checked just above.
    U8(&type, "record type");
    if (type == kMessageEnd) break;
    int32_t id;
    bool ok;
    switch (type) {
      case kLibrary: ok = ReadLibrary(); break;
      case kClassWithId:
      case kSystemClassWithMembers:
      case kClassWithMembers:
      case kSystemClassWithMembersAndTypes:
      case kClassWithMembersAndTypes:
      case kObjectString:
      case kBinaryArray:
      case kArraySinglePrimitive:
      case kArraySingleObject:
      case kArraySingleString: ok = ReadRecord(type, 0, &id); break;
      // Nulls, references, bare primitives and a second header have no meaning outside an object,
      // so they end the read.
      default: ok = UnexpectedRecord(type, "at top level");
    }
    if (!ok) return std::nullopt;
  }
  if (Left() != 0) {
    Fail(Str(Left(), " bytes of trailing data after MessageEnd at byte ", pos_ - 1));
    return std::nullopt;
  }

  // References may point forward, so they are checked once everything is read.
  for (const auto& [id, node] : nodes_)
    for (const Slot& s : node.slots)
      if (s.kind == Slot::kRef && !nodes_.count(s.v)) {
        // The scan covers every node, including those the root never reaches, so one bad reference
        // anywhere fails the read. The later nodes_.at calls rely on it.
        Fail(Str("dangling reference to object ", s.v, " from object ", id));
        return std::nullopt;
      }
  auto root = nodes_.find(rootId);
  if (root == nodes_.end()) {
    Fail(Str("root object ", rootId, " is missing"));
    return std::nullopt;
  }
  if (root->second.kind != Node::kClass) {
    Fail(Str("root object ", rootId, " is not a class instance"));
    return std::nullopt;
  }
  Node& rootNode = root->second;
  // ReadClass either stored this layout or confirmed that it exists, so at() finds it.
  const ClassMeta& meta = metas_.at(rootNode.metaId);
  Object obj{meta.name, meta.library, {}};
  obj.members.reserve(meta.memberNames.size());
  // A member that refers back to the root is then reported as a cycle.
  rootNode.visiting = true;
  for (size_t i = 0; i < meta.memberNames.size(); ++i) {
    Member m{meta.memberNames[i], {}};
    if (!ResolveMember(rootNode.slots[i], meta.typed ? &meta.types[i] : nullptr, m.name, &m.value))
      return std::nullopt;
    obj.members.push_back(std::move(m));
  }
  return obj;
}

}  // namespace

// The bytes are needed only during the call, since the returned Object owns copies of its names
// and values.
std::optional<Object> Read(std::string_view bytes, std::string* error) {
  Parser parser(bytes);
  std::optional<Object> obj = parser.Run();
  if (!obj) {
    Log::Warning("Save file unreadable: " + parser.error());
    if (error) *error = parser.error();
  } else if (error) {
    // Clears any reason left in a reused string by an earlier failure.
    error->clear();
  }
  return obj;
}


}  // namespace eng::nrbf
