#pragma once
// The record, binary-type and primitive codes of the format and the object
// ids our saves use, shared by the reader and the writer.
#include <cstdint>

namespace eng::nrbf::records {

// Record kinds as they appear in the first byte of each record.
enum : uint8_t {
  kHeader = 0,
  kClassWithId = 1,
  kSystemClassWithMembers = 2,
  kClassWithMembers = 3,
  kSystemClassWithMembersAndTypes = 4,
  kClassWithMembersAndTypes = 5,
  kObjectString = 6,
  kBinaryArray = 7,
  kMemberPrimitiveTyped = 8,
  kMemberReference = 9,
  kObjectNull = 10,
  kMessageEnd = 11,
  kLibrary = 12,
  kNullMultiple256 = 13,
  kNullMultiple = 14,
  kArraySinglePrimitive = 15,
  kArraySingleObject = 16,
  kArraySingleString = 17,
  kMethodCall = 21,
  kMethodReturn = 22,
};

// How a member or array item is typed in the class metadata.
enum : uint8_t {
  kBtPrimitive = 0,
  kBtString = 1,
  kBtObject = 2,
  kBtSystemClass = 3,
  kBtClass = 4,
  kBtObjectArray = 5,
  kBtStringArray = 6,
  kBtPrimitiveArray = 7,
};

// Primitive kinds; only Int32 carries save data, the rest are skipped so a
// stream holding them still parses far enough to say what is wrong.
enum : uint8_t {
  kPrimBoolean = 1,
  kPrimByte = 2,
  kPrimChar = 3,
  kPrimDecimal = 5,
  kPrimDouble = 6,
  kPrimInt16 = 7,
  kPrimInt32 = 8,
  kPrimInt64 = 9,
  kPrimSByte = 10,
  kPrimSingle = 11,
  kPrimTimeSpan = 12,
  kPrimDateTime = 13,
  kPrimUInt16 = 14,
  kPrimUInt32 = 15,
  kPrimUInt64 = 16,
};

constexpr int32_t kRootId = 1;
constexpr int32_t kLibraryId = 2;
constexpr int32_t kFirstValueId = 3;

}  // namespace eng::nrbf::records
