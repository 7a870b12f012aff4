/*
 * Reads JSON into typed fields and keeps the process-wide list of component types. readFields
 * matches each key of an object to a FieldInfo and lets that field's reader store the value in the
 * owner. The codecs check the JSON type before they write and report a mismatch through
 * LoadContext::fail, which throws, so code after a failed check never runs. c.where carries the
 * position for the message. Entity and component references are passed on to deferRef rather than
 * looked up here.
 */
#include "platform/core/Registry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace vt {

void LoadContext::fail(const std::string& what) const {
  throw LoadError(where.empty() ? what : where + ": " + what);
}

// This version refuses every path, so null is the only reference it lets through: the readers
// store a null handle without calling deferRef.
void LoadContext::deferRef(Handle&, const std::string& path, ComponentMatcher, const std::string&) {
  fail("entity references (\"" + path + "\") are not allowed here");
}

std::string jsonTypeName(const json& j) {
  switch (j.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return j.get<bool>() ? "true" : "false";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float: return "the number " + j.dump();
    case json::value_t::string: return "the string " + j.dump();
    case json::value_t::array: return "a list";
    case json::value_t::object: return "an object";
    default: return "an unreadable value";
  }
}

void Codec<int>::read(const json& j, int& v, LoadContext& c) {
  if (j.is_number_integer() || j.is_number_unsigned()) {
    long long x = j.get<long long>();
    if (x < std::numeric_limits<int>::min() || x > std::numeric_limits<int>::max())
      c.fail("expected a 32-bit integer, got " + j.dump());
    v = static_cast<int>(x);
    return;
  }
  if (j.is_number_float()) {
    double d = j.get<double>();
    // A whole number written as a float is accepted: 3.0 reads as 3, while 3.5 falls through to
    // the error. The magnitude is tested before the cast, which is undefined for values an int
    // cannot hold.
    if (d == std::floor(d) && std::fabs(d) < 2147483648.0) { v = static_cast<int>(d); return; }
  }
  c.fail(std::string("expected ") + kind + ", got " + jsonTypeName(j));
}

void Codec<float>::read(const json& j, float& v, LoadContext& c) {
  if (!j.is_number()) c.fail(std::string("expected ") + kind + ", got " + jsonTypeName(j));
  v = j.get<float>();
}

void Codec<bool>::read(const json& j, bool& v, LoadContext& c) {
  if (!j.is_boolean()) c.fail(std::string("expected ") + kind + ", got " + jsonTypeName(j));
  v = j.get<bool>();
}

void Codec<std::vector<bool>>::read(const json& j, std::vector<bool>& v, LoadContext& c) {
  if (!j.is_array()) c.fail(std::string("expected ") + kind + ", got " + jsonTypeName(j));
  v.assign(j.size(), false);
  for (size_t i = 0; i < j.size(); ++i) {
    // The index goes into the message, as in "[2]: expected true or false", because c.where only
    // leads to the list.
    if (!j[i].is_boolean()) c.fail("[" + std::to_string(i) + "]: expected true or false, got " + jsonTypeName(j[i]));
    v[i] = j[i].get<bool>();
  }
}

void Codec<std::string>::read(const json& j, std::string& v, LoadContext& c) {
  if (!j.is_string()) c.fail(std::string("expected ") + kind + ", got " + jsonTypeName(j));
  v = j.get<std::string>();
}

namespace {
// Writes only as many entries as the list has, so the caller's initial values stand in for omitted
// ones: [1, 2] gives a Vec3 with z 0, and a three-number Color keeps alpha 1.
void readFloats(const json& j, float* out, size_t minN, size_t maxN, const char* kind, LoadContext& c) {
  if (!j.is_array() || j.size() < minN || j.size() > maxN)
    c.fail(std::string("expected ") + kind + ", got " + jsonTypeName(j));
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) c.fail(std::string("expected ") + kind + ", got " + j.dump());
    out[i] = j[i].get<float>();
  }
}
}  // namespace

void Codec<Vec2>::read(const json& j, Vec2& v, LoadContext& c) {
  float f[2] = {0, 0};
  readFloats(j, f, 2, 2, kind, c);
  v = {f[0], f[1]};
}

void Codec<Vec3>::read(const json& j, Vec3& v, LoadContext& c) {
  float f[3] = {0, 0, 0};
  readFloats(j, f, 2, 3, kind, c);
  v = {f[0], f[1], f[2]};
}

void Codec<Color>::read(const json& j, Color& v, LoadContext& c) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    // Turns the two digits at a position into 0 to 1: in "#ff8000", hex(3) reads 80 as 8 * 16 + 0
    // = 128, giving about 0.502. The digit lambda needs no return after fail because fail throws.
    auto hex = [&](size_t at) -> float {
      auto digit = [&](char ch) -> int {
        if (ch >= '0' && ch <= '9') return ch - '0';
        if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
        if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
        c.fail(std::string("expected ") + kind + ", got " + j.dump());
      };
      return (digit(s[at]) * 16 + digit(s[at + 1])) / 255.0f;
    };
    // The length is settled before any character is indexed, so hex(7) runs only on the
    // nine-character form.
    if (s.size() != 7 && s.size() != 9) c.fail(std::string("expected ") + kind + ", got " + j.dump());
    if (s[0] != '#') c.fail(std::string("expected ") + kind + ", got " + j.dump());
    v = {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
    return;
  }
  float f[4] = {1, 1, 1, 1};
  readFloats(j, f, 3, 4, kind, c);
  v = {f[0], f[1], f[2], f[3]};
}

void Codec<Ref<Entity>>::read(const json& j, Ref<Entity>& v, LoadContext& c) {
  if (j.is_null()) { v = nullptr; return; }
  if (!j.is_string()) c.fail(std::string("expected ") + kind + ", got " + jsonTypeName(j));
  // The handle goes over by reference for the context to fill in; nothing is written to v here.
  c.deferRef(v.handleRef(), j.get<std::string>(), nullptr, "entity");
}

void readRefPath(const json& j, Handle& slot, ComponentMatcher matcher, const std::string& typeName,
                 const char* kind, LoadContext& c) {
  if (j.is_null()) { slot = Handle{}; return; }
  if (!j.is_string()) c.fail(std::string("expected ") + kind + ", got " + jsonTypeName(j));
  c.deferRef(slot, j.get<std::string>(), matcher, typeName);
}

size_t listSize(const json& j, LoadContext& c) {
  if (!j.is_array()) c.fail(std::string("expected a list, got ") + jsonTypeName(j));
  return j.size();
}

// No bounds check: i must be below what listSize returned for the same list.
const json& listElement(const json& j, size_t i) { return j[i]; }

void readFields(const std::vector<FieldInfo>& fields, void* owner, const json& j, LoadContext& c,
                const std::string& what) {
  if (!j.is_object()) c.fail("expected an object, got " + jsonTypeName(j));
  std::string base = c.where;
  for (auto it = j.begin(); it != j.end(); ++it) {
    // "type" is skipped even in strict mode, so a field of that name could not be loaded here.
    if (it.key() == "type") continue;
    auto f = std::find_if(fields.begin(), fields.end(), [&](const FieldInfo& fi) { return fi.name == it.key(); });
    if (f == fields.end()) {
      if (c.strict) c.fail("unknown field \"" + it.key() + "\" of " + what);
      continue;
    }
    // The path grows for the nested read and is put back for the next key: base "door" and key
    // "speed" give "door, field speed". Fields the JSON leaves out keep their current values.
    c.where = base + (base.empty() ? "" : ", ") + "field " + it.key();
    f->read(owner, it.value(), c);
    c.where = base;
  }
}

const FieldInfo* TypeInfo::field(std::string_view n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const MethodInfo* TypeInfo::method(std::string_view n) const {
  for (auto& m : methods)
    if (m.name == n) return &m;
  return nullptr;
}

// False means only that no method has this name; a result of the method itself is not passed back.
bool TypeInfo::call(Component& c, std::string_view n, const MethodArg& arg) const {
  const MethodInfo* m = method(n);
  if (!m) return false;
  m->call(c, arg);
  return true;
}

void TypeInfo::visitRefs(Component& c, const RefVisitor& f) const {
  for (auto& fi : fields)
    if (fi.visit) fi.visit(&c, f);
}

namespace {
std::vector<TypeInfo*>& types() {
  // Built on first use, so insert works even from another source file's static initialiser,
  // whatever order those run in.
  static std::vector<TypeInfo*> t;
  return t;
}
}  // namespace

// Only the pointer is kept, so the TypeInfo must outlive its use through the registry. Names are
// not compared: with duplicates, find returns the one inserted first.
void Registry::insert(TypeInfo* ti) { types().push_back(ti); }

const TypeInfo* Registry::find(std::string_view name) {
  for (TypeInfo* t : types())
    if (t->name == name) return t;
  return nullptr;
}

std::vector<const TypeInfo*> Registry::all() { return {types().begin(), types().end()}; }

}  // namespace vt
