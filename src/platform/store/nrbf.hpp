#pragma once
// Reader and writer for the .NET remoting binary layout the saved board uses:
// one class instance whose members are ints, strings, string arrays and int
// arrays. The reader takes any legal arrangement of such an instance and turns
// everything else into an error string; it never throws.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace eng::nrbf {

using StringArray = std::vector<std::optional<std::string>>;
using Int32Array = std::vector<int32_t>;

struct Value {
  enum class Kind { Null, Int, Str, StrArray, IntArray };

  // Null is a null whose type the file did not state (an untyped member); the
  // typed nulls are Str(nullopt), StrArray(nullopt) and IntArray(nullopt).
  static Value Null() { return {}; }
  static Value Int(int32_t v) { return Value{v}; }
  static Value Str(std::optional<std::string> v) { return Value{std::move(v)}; }
  static Value StrArray(StringArray v) { return Value{std::optional<StringArray>(std::move(v))}; }
  static Value StrArray(std::optional<StringArray> v) { return Value{std::move(v)}; }
  static Value IntArray(Int32Array v) { return Value{std::optional<Int32Array>(std::move(v))}; }
  static Value IntArray(std::optional<Int32Array> v) { return Value{std::move(v)}; }

  Kind kind() const { return static_cast<Kind>(data.index()); }
  // True for every kind of null, typed or not.
  bool IsNull() const;

  // Each is null unless the value has that kind.
  const int32_t* AsInt() const { return std::get_if<int32_t>(&data); }
  const std::optional<std::string>* AsStr() const { return std::get_if<std::optional<std::string>>(&data); }
  const std::optional<StringArray>* AsStrArray() const { return std::get_if<std::optional<StringArray>>(&data); }
  const std::optional<Int32Array>* AsIntArray() const { return std::get_if<std::optional<Int32Array>>(&data); }

  bool operator==(const Value&) const = default;

  // Order matches Kind.
  std::variant<std::monostate, int32_t, std::optional<std::string>, std::optional<StringArray>,
               std::optional<Int32Array>>
      data;
};

struct Member {
  std::string name;
  Value value;
  bool operator==(const Member&) const = default;
};

struct Object {
  std::string className;
  std::string libraryName;  // empty for a class from the system library
  std::vector<Member> members;

  const Value* Find(std::string_view name) const;
  // Replaces the member of that name, or appends it.
  void Set(std::string_view name, Value value);

  // Each is nullopt when the member is missing, has another kind, or is null.
  std::optional<int32_t> GetInt(std::string_view name) const;
  std::optional<std::string> GetString(std::string_view name) const;
  std::optional<StringArray> GetStringArray(std::string_view name) const;
  std::optional<Int32Array> GetIntArray(std::string_view name) const;

  bool operator==(const Object&) const = default;
};

// The whole stream: header, library, the class record with typed members, its
// strings and arrays, end marker.
std::string Write(const Object& obj);

// On failure returns nullopt, puts the reason in *error and logs
// "Save file unreadable: <reason>" as a warning.
std::optional<Object> Read(std::string_view bytes, std::string* error = nullptr);

}  // namespace eng::nrbf
