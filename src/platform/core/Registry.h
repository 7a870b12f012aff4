#pragma once
// The registry of component types: for each type its name, how to create and
// copy it, its fields (read from scene data by name) and its named methods
// (for scheduled calls and button bindings).
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Entity.h"

namespace vt {

using json = nlohmann::json;

// Thrown inside the loader; the message names the file, entity, field and problem.
struct LoadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Finds the component a typed reference field wants on an entity.
using ComponentMatcher = Component* (*)(Entity*);

// State while values are read from JSON into fields.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  // Strict contexts (scene files) reject unknown members; lenient ones (remote
  // documents) ignore them and leave missing members at their defaults.
  bool strict = true;
  // Where we are, for messages: "entity /Canvas/Home, component Ui_Maneger, field X".
  std::string where;
  [[noreturn]] void fail(const std::string& what) const;
  // Records a reference to resolve once every entity exists. matcher is null
  // for entity references.
  virtual void deferRef(Handle& slot, const std::string& path, ComponentMatcher matcher,
                        const std::string& typeName);
};

struct TypeInfo;
template <class T>
TypeInfo& typeInfo();

// How a value of one field type is read from JSON and how its references are visited.
template <class T, class Enable = void>
struct Codec {
  static_assert(sizeof(T) == 0, "no scene data reader for this field type");
};

using RefVisitor = std::function<void(Handle&)>;

template <class T>
concept HasRecordReflect = requires { T::ReflectRecord; };

template <class T>
struct RecordBuilder;

std::string jsonTypeName(const json& j);

// The few JSON reads the field templates below need, out of line so that this
// header does not pull the whole JSON library into every component's file.
// A reference field: null clears it, a path string is resolved later.
void readRefPath(const json& j, Handle& slot, ComponentMatcher matcher, const std::string& typeName,
                 const char* kind, LoadContext& c);
// A list field: the number of elements (failing when j is not a list) and each element.
size_t listSize(const json& j, LoadContext& c);
const json& listElement(const json& j, size_t i);

template <>
struct Codec<int> {
  static constexpr const char* kind = "an integer";
  static void read(const json& j, int& v, LoadContext& c);
};
template <>
struct Codec<float> {
  static constexpr const char* kind = "a number";
  static void read(const json& j, float& v, LoadContext& c);
};
template <>
struct Codec<bool> {
  static constexpr const char* kind = "true or false";
  static void read(const json& j, bool& v, LoadContext& c);
};
template <>
struct Codec<std::string> {
  static constexpr const char* kind = "a string";
  static void read(const json& j, std::string& v, LoadContext& c);
};
template <>
struct Codec<Vec2> {
  static constexpr const char* kind = "[x, y]";
  static void read(const json& j, Vec2& v, LoadContext& c);
};
template <>
struct Codec<Vec3> {
  static constexpr const char* kind = "[x, y, z]";
  static void read(const json& j, Vec3& v, LoadContext& c);
};
template <>
struct Codec<Color> {
  static constexpr const char* kind = "a colour [r, g, b, a] or \"#rrggbb\"";
  static void read(const json& j, Color& v, LoadContext& c);
};

template <>
struct Codec<Ref<Entity>> {
  static constexpr const char* kind = "an entity path or null";
  static void read(const json& j, Ref<Entity>& v, LoadContext& c);
  static void visit(Ref<Entity>& v, const RefVisitor& f) { f(v.handleRef()); }
};

template <class T>
struct Codec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static constexpr const char* kind = "an entity path or null";
  static Component* match(Entity* e) { return e->GetComponent<T>(); }
  static void read(const json& j, Ref<T>& v, LoadContext& c) {
    const std::string& n = typeInfo<T>().name;
    readRefPath(j, v.handleRef(), &match, n.empty() ? "the expected component" : n, kind, c);
  }
  static void visit(Ref<T>& v, const RefVisitor& f) { f(v.handleRef()); }
};

template <class T>
struct Codec<std::vector<T>> {
  static constexpr const char* kind = "a list";
  static void read(const json& j, std::vector<T>& v, LoadContext& c) {
    const size_t n = listSize(j, c);
    v.clear();
    v.resize(n);
    std::string base = c.where;
    for (size_t i = 0; i < n; ++i) {
      c.where = base + "[" + std::to_string(i) + "]";
      Codec<T>::read(listElement(j, i), v[i], c);
    }
    c.where = base;
  }
  static void visit(std::vector<T>& v, const RefVisitor& f) {
    if constexpr (requires(T& x, const RefVisitor& g) { Codec<T>::visit(x, g); })
      for (auto& x : v) Codec<T>::visit(x, f);
  }
};

// A list of booleans: [true, false, false].
template <>
struct Codec<std::vector<bool>> {
  static constexpr const char* kind = "a list of true or false";
  static void read(const json& j, std::vector<bool>& v, LoadContext& c);
};

// A field: reads its value from JSON and visits the references it holds.
struct FieldInfo {
  std::string name;
  std::function<void(void* owner, const json&, LoadContext&)> read;
  std::function<void(void* owner, const RefVisitor&)> visit;  // null when it holds no references
};

// Plain records (configuration documents and the like) filled by member name.
template <class T>
struct RecordBuilder {
  std::vector<FieldInfo>* fields;
  template <class M>
  RecordBuilder& field(const char* name, M T::*member) {
    FieldInfo f;
    f.name = name;
    f.read = [member](void* o, const json& j, LoadContext& c) {
      Codec<M>::read(j, static_cast<T*>(o)->*member, c);
    };
    if constexpr (requires(M& m, const RefVisitor& v) { Codec<M>::visit(m, v); })
      f.visit = [member](void* o, const RefVisitor& v) { Codec<M>::visit(static_cast<T*>(o)->*member, v); };
    fields->push_back(std::move(f));
    return *this;
  }
};

// Reads a JSON object into a record's fields by member name.
void readFields(const std::vector<FieldInfo>& fields, void* owner, const json& j, LoadContext& c,
                const std::string& what);

template <class T>
const std::vector<FieldInfo>& recordFields() {
  static const std::vector<FieldInfo> fields = [] {
    std::vector<FieldInfo> f;
    RecordBuilder<T> b{&f};
    T::ReflectRecord(b);
    return f;
  }();
  return fields;
}

template <HasRecordReflect T>
struct Codec<T, void> {
  static constexpr const char* kind = "an object";
  static void read(const json& j, T& v, LoadContext& c) {
    readFields(recordFields<T>(), &v, j, c, "record");
  }
};

// An argument bound to a method call: none, an integer or a text.
using MethodArg = std::variant<std::monostate, int, std::string>;

struct MethodInfo {
  std::string name;
  int arity = 0;  // 0: no argument; 1: integer; 2: text
  std::function<void(Component&, const MethodArg&)> call;
};

struct TypeInfo {
  std::string name;
  std::function<std::unique_ptr<Component>()> create;
  std::function<std::unique_ptr<Component>(const Component&)> clone;
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;
  bool ticks = false;  // overrides Update
  // Overrides OnCollisionStay2D / OnTriggerStay2D (contacts that go on are
  // reported only where some component listens for them).
  bool staysCollision = true, staysTrigger = true;
  // Overrides any of the six contact handlers.
  bool contacts = true;

  const FieldInfo* field(std::string_view n) const;
  const MethodInfo* method(std::string_view n) const;
  // Calls a registered method by name; false when the type has none of that name.
  bool call(Component& c, std::string_view method, const MethodArg& arg = {}) const;
  void visitRefs(Component& c, const RefVisitor& f) const;
};


template <class T>
TypeInfo& typeInfo() {
  static TypeInfo ti;
  return ti;
}

template <class T>
struct TypeBuilder {
  TypeInfo* info;
  template <class M>
  TypeBuilder& field(const char* name, M T::*member) {
    RecordBuilder<T>{&info->fields}.field(name, member);
    return *this;
  }
  TypeBuilder& method(const char* name, void (T::*fn)()) {
    info->methods.push_back({name, 0, [fn](Component& c, const MethodArg&) { (static_cast<T&>(c).*fn)(); }});
    return *this;
  }
  TypeBuilder& method(const char* name, void (T::*fn)(int)) {
    info->methods.push_back({name, 1, [fn](Component& c, const MethodArg& a) {
                               (static_cast<T&>(c).*fn)(std::holds_alternative<int>(a) ? std::get<int>(a) : 0);
                             }});
    return *this;
  }
  template <class S>
    requires std::is_convertible_v<std::string, S>
  TypeBuilder& method(const char* name, void (T::*fn)(S)) {
    info->methods.push_back({name, 2, [fn](Component& c, const MethodArg& a) {
                               (static_cast<T&>(c).*fn)(std::holds_alternative<std::string>(a) ? std::get<std::string>(a)
                                                                                              : std::string());
                             }});
    return *this;
  }
};

class Registry {
 public:
  static const TypeInfo* find(std::string_view name);
  static std::vector<const TypeInfo*> all();

  template <class T>
  static bool add(const char* name) {
    TypeInfo& ti = typeInfo<T>();
    ti.name = name;
    ti.create = [] { return std::unique_ptr<Component>(new T()); };
    ti.clone = [](const Component& c) { return std::unique_ptr<Component>(new T(static_cast<const T&>(c))); };
    ti.ticks = !std::is_same_v<decltype(&T::Update), decltype(&Component::Update)>;
    ti.staysCollision = !std::is_same_v<decltype(&T::OnCollisionStay2D), decltype(&Component::OnCollisionStay2D)>;
    ti.staysTrigger = !std::is_same_v<decltype(&T::OnTriggerStay2D), decltype(&Component::OnTriggerStay2D)>;
    ti.contacts = ti.staysCollision || ti.staysTrigger ||
                  !std::is_same_v<decltype(&T::OnCollisionEnter2D), decltype(&Component::OnCollisionEnter2D)> ||
                  !std::is_same_v<decltype(&T::OnCollisionExit2D), decltype(&Component::OnCollisionExit2D)> ||
                  !std::is_same_v<decltype(&T::OnTriggerEnter2D), decltype(&Component::OnTriggerEnter2D)> ||
                  !std::is_same_v<decltype(&T::OnTriggerExit2D), decltype(&Component::OnTriggerExit2D)>;
    TypeBuilder<T> b{&ti};
    T::Reflect(b);
    insert(&ti);
    return true;
  }

 private:
  static void insert(TypeInfo* ti);
};

}  // namespace vt

// Registers a component class and opens the body of its Reflect function:
//   VT_REGISTER(Wood) { t.field("speed", &Wood::speed).method("CreateStage", &Wood::CreateStage); }
#define VT_REGISTER(T)                                                         \
  const ::vt::TypeInfo& T::StaticType() { return ::vt::typeInfo<T>(); }        \
  static const bool vt_registered_##T [[maybe_unused]] = ::vt::Registry::add<T>(#T); \
  void T::Reflect([[maybe_unused]] ::vt::TypeBuilder<T>& t)
