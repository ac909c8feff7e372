/*
 * Converts C++ fields, given as untyped addresses, to and from JSON and steps into them one path
 * segment at a time. codec_for picks one shared codec per field type at compile time; arrays call
 * it for their elements and records use the codec stored with each field, so nested types recurse.
 * A false from from_json means the value did not fit, and the enclosing array or record reports
 * it. References to scene objects are not resolved while reading: they are queued on the
 * LoadContext with the address of their field, so that memory must stay in place until the queue
 * has run.
 */
#pragma once
// Field codecs: how each field type is read from scene data, written back,
// and walked through by dotted paths.
#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#include "engine/core/reflect.hpp"  // which includes this file at its end, once TypeBuilder is known
#include "engine/core/types.hpp"

namespace mf {

// SceneObject can stay incomplete here, because the reference codecs reach objects and components
// through these functions.
class SceneObject;
const TypeInfo* component_type_info(const Component& c);
Component* first_component_of(SceneObject* obj, std::type_index type);
Cursor component_cursor(Component& c);
Cursor object_component_cursor(SceneObject& obj, std::string_view type_name);
std::string object_path(const SceneObject* obj);
SceneObject* object_of(const Component* c);

namespace codec {

// A number that is still finite as a float: 1e308 is a JSON number but an
// infinite float, and one infinite field turns positions and shapes into NaN.
inline bool finite_float(const json& j) { return j.is_number() && std::isfinite(j.get<float>()); }

// The JSON library keeps unsigned, signed and floating numbers apart, so each form has its own
// range check before the cast.
struct Int final : FieldCodec {
    std::string type_name() const override { return "int"; }
    json to_json(const void* v) const override { return *static_cast<const int*>(v); }
    bool from_json(void* v, const json& j, LoadContext&) const override {
        // A double holds each 32-bit int exactly, so these bounds are not rounded.
        constexpr auto lo = static_cast<double>(std::numeric_limits<int>::min());
        constexpr auto hi = static_cast<double>(std::numeric_limits<int>::max());
        // Has to come before the signed case: is_number_integer is also true for unsigned numbers,
        // and one above the int64 range would turn negative there.
        if (j.is_number_unsigned()) {
            if (j.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
            *static_cast<int*>(v) = static_cast<int>(j.get<std::uint64_t>());
            return true;
        }
        if (j.is_number_integer()) {  // out of range would wrap into a different number
            const std::int64_t i = j.get<std::int64_t>();
            if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return false;
            *static_cast<int*>(v) = static_cast<int>(i);
            return true;
        }
        if (j.is_number_float()) {  // 3.0 is accepted, 3.5 is not
            const double d = j.get<double>();
            // The negated form also refuses NaN, for which both comparisons are false. 1e10 fails
            // the range, 3.5 fails because its floor is 3.
            if (!(d >= lo && d <= hi) || d != std::floor(d)) return false;
            *static_cast<int*>(v) = static_cast<int>(d);
            return true;
        }
        return false;
    }
    bool get_float(const void* v, float& out) const override {
        out = static_cast<float>(*static_cast<const int*>(v));
        return true;
    }
    bool set_float(void* v, float f) const override {
        // A curve may hold any finite float; casting one beyond int range is undefined.
        if (!std::isfinite(f)) return false;
        // Clamped as double because float cannot hold 2147483647 and would round it up to
        // 2147483648, one past the range. The cast then drops the fraction: 2.9 gives 2 and -2.9
        // gives -2.
        const double d = std::clamp(static_cast<double>(f), static_cast<double>(std::numeric_limits<int>::min()),
                                    static_cast<double>(std::numeric_limits<int>::max()));
        *static_cast<int*>(v) = static_cast<int>(d);
        return true;
    }
};

struct Float final : FieldCodec {
    std::string type_name() const override { return "float"; }
    json to_json(const void* v) const override { return *static_cast<const float*>(v); }
    bool from_json(void* v, const json& j, LoadContext&) const override {
        if (!finite_float(j)) return false;
        *static_cast<float*>(v) = j.get<float>();
        return true;
    }
    bool get_float(const void* v, float& out) const override {
        out = *static_cast<const float*>(v);
        return true;
    }
    bool set_float(void* v, float f) const override {
        *static_cast<float*>(v) = f;
        return true;
    }
};

struct Bool final : FieldCodec {
    std::string type_name() const override { return "bool"; }
    json to_json(const void* v) const override { return *static_cast<const bool*>(v); }
    bool from_json(void* v, const json& j, LoadContext&) const override {
        if (!j.is_boolean()) return false;
        *static_cast<bool*>(v) = j.get<bool>();
        return true;
    }
    bool get_float(const void* v, float& out) const override {
        out = *static_cast<const bool*>(v) ? 1.f : 0.f;
        return true;
    }
    // Matches get_float, which gives 1 or 0. Exactly 0.5 reads as false.
    bool set_float(void* v, float f) const override {
        *static_cast<bool*>(v) = f > 0.5f;
        return true;
    }
};

struct String final : FieldCodec {
    std::string type_name() const override { return "string"; }
    json to_json(const void* v) const override { return *static_cast<const std::string*>(v); }
    bool from_json(void* v, const json& j, LoadContext&) const override {
        if (!j.is_string()) return false;
        *static_cast<std::string*>(v) = j.get<std::string>();
        return true;
    }
};

template <int N, class V>
struct VecN final : FieldCodec {
    std::string type_name() const override { return "vec" + std::to_string(N); }
    json to_json(const void* v) const override {
        const V& x = *static_cast<const V*>(v);
        json a = json::array();
        for (int i = 0; i < N; ++i) a.push_back(x[i]);
        return a;
    }
    bool from_json(void* v, const json& j, LoadContext&) const override {
        if (!j.is_array() || j.size() != N) return false;
        // Checks each element before the first write, so a refused array leaves the old vector
        // whole.
        for (const auto& e : j)
            if (!finite_float(e)) return false;
        V& x = *static_cast<V*>(v);
        for (int i = 0; i < N; ++i) x[i] = j[i].get<float>();
        return true;
    }
    Cursor step(void* v, std::string_view seg) const override {
        // The returned cursor points at this codec after the call ends, so it must be static.
        static const Float f;
        const char* names = "xyzw";
        // Stops at N, so a two-component vector has x and y but no z.
        for (int i = 0; i < N; ++i)
            if (seg.size() == 1 && seg[0] == names[i]) return {&(*static_cast<V*>(v))[i], &f};
        return {};
    }
};

// Rotations are authored as Euler angles in degrees.
struct Rotation final : FieldCodec {
    std::string type_name() const override { return "quat (euler degrees)"; }
    // Only the quaternion is stored, so the angles are worked out afresh and may differ from the
    // authored ones while describing the same rotation.
    json to_json(const void* v) const override {
        const Vec3 e = euler_from_quat(*static_cast<const Quat*>(v));
        return json::array({e.x, e.y, e.z});
    }
    bool from_json(void* v, const json& j, LoadContext&) const override {
        if (!j.is_array() || j.size() != 3) return false;
        for (const auto& e : j)
            if (!finite_float(e)) return false;
        *static_cast<Quat*>(v) = quat_from_euler({j[0].get<float>(), j[1].get<float>(), j[2].get<float>()});
        return true;
    }
};

struct ColorCodec final : FieldCodec {
    std::string type_name() const override { return "colour"; }
    json to_json(const void* v) const override {
        const Color& c = *static_cast<const Color*>(v);
        return json::array({c.r, c.g, c.b, c.a});
    }
    bool from_json(void* v, const json& j, LoadContext&) const override {
        if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return false;
        for (const auto& e : j)
            if (!finite_float(e)) return false;
        Color& c = *static_cast<Color*>(v);
        c.r = j[0].get<float>();
        c.g = j[1].get<float>();
        c.b = j[2].get<float>();
        // Three numbers set alpha to 1 and do not keep the alpha the field had.
        c.a = j.size() == 4 ? j[3].get<float>() : 1.f;
        return true;
    }
    Cursor step(void* v, std::string_view seg) const override {
        static const Float f;
        Color& c = *static_cast<Color*>(v);
        if (seg == "r") return {&c.r, &f};
        if (seg == "g") return {&c.g, &f};
        if (seg == "b") return {&c.b, &f};
        if (seg == "a") return {&c.a, &f};
        return {};
    }
};

struct Mask final : FieldCodec {
    std::string type_name() const override { return "layer mask"; }
    // Written as an unsigned number: a mask read from -1 comes back as 4294967295, which from_json
    // takes through its unsigned branch.
    json to_json(const void* v) const override { return static_cast<const LayerMask*>(v)->bits; }
    bool from_json(void* v, const json& j, LoadContext&) const override {
        // Collected in a local and stored at the end, so a bad entry halfway through a list does
        // not leave a partial mask.
        LayerMask m{0};
        if (j.is_number_unsigned()) {
            if (j.get<std::uint64_t>() > 0xFFFFFFFFu) return false;  // would wrap into other layers
            m.bits = static_cast<std::uint32_t>(j.get<std::uint64_t>());
        } else if (j.is_number_integer()) {
            // Negative bits read as two's complement (-1: every layer).
            const std::int64_t bits = j.get<std::int64_t>();
            if (bits < INT32_MIN) return false;
            // For example, -2 becomes 0xFFFFFFFE: every layer but layer 0.
            m.bits = static_cast<std::uint32_t>(static_cast<std::int32_t>(bits));
        } else if (j.is_array()) {
            // A list holds layer numbers, not bits: [0, 3] gives 1 | 8 = 9, and an empty list
            // gives no layers. The 0 to 31 limit also keeps the shift below the width of the type,
            // past which it is undefined.
            for (const auto& e : j) {
                if (!e.is_number_integer() || e.get<std::int64_t>() < 0 || e.get<std::int64_t>() > 31) return false;
                m.bits |= 1u << e.get<int>();
            }
        } else {
            return false;
        }
        *static_cast<LayerMask*>(v) = m;
        return true;
    }
};

struct Asset final : FieldCodec {
    std::string type_name() const override { return "asset"; }
    // Just the name is kept and nothing is loaded here. A null read in clears it, and an empty
    // name is written as an empty string, not as null.
    json to_json(const void* v) const override { return static_cast<const AssetRef*>(v)->name; }
    bool from_json(void* v, const json& j, LoadContext&) const override {
        if (j.is_null()) {
            static_cast<AssetRef*>(v)->name.clear();
            return true;
        }
        if (!j.is_string()) return false;
        static_cast<AssetRef*>(v)->name = j.get<std::string>();
        return true;
    }
};

struct TemplateCodec final : FieldCodec {
    std::string type_name() const override { return "template"; }
    json to_json(const void* v) const override {
        const auto& t = *static_cast<const TemplateRef*>(v);
        // Null for an empty path lets a path walk report the field as none.
        return t.path.empty() ? json(nullptr) : json(t.path);
    }
    bool from_json(void* v, const json& j, LoadContext& ctx) const override {
        auto& t = *static_cast<TemplateRef*>(v);
        if (j.is_null()) {
            t = {};
            return true;
        }
        if (!j.is_string()) return false;
        t.path = j.get<std::string>();
        // The path is stored before loading and stays when the load fails, so writing the field
        // back still gives the authored path.
        t.tpl = ctx.load_template(t.path);
        return true;  // a missing template is reported by load_template
    }
};

// References to scene objects or components, by object path.
template <class T>
struct Ref final : FieldCodec {
    std::string type_name() const override {
        if constexpr (std::is_same_v<T, SceneObject>) return "object";
        else return std::string("component ") + type_of<T>().name;
    }
    json to_json(const void* v) const override;
    bool from_json(void* v, const json& j, LoadContext& ctx) const override {
        auto* h = static_cast<Handle<T>*>(v);
        if (j.is_null()) {
            // Deferred like a path, so that it still wins over a reference read
            // earlier into the same field (a template value under an override).
            h->reset();
            // The target is ignored, and true is returned because an empty reference is the wanted
            // result.
            ctx.defer_ref(std::string(), [h](SceneObject*) {
                h->reset();
                return true;
            });
            return true;
        }
        if (!j.is_string()) return false;
        // True here just means the value is a string. Whether the object exists is known when the
        // callback runs, which lets a reference name an object that is created later in the load.
        // The callback writes through the raw handle address, so the field may not move before
        // then.
        ctx.defer_ref(j.get<std::string>(), [h](SceneObject* target) {
            if (!target) return false;
            if constexpr (std::is_same_v<T, SceneObject>) {
                *h = Handle<T>(target);
                return true;
            } else {
                // The static_cast relies on the lookup being made by the type index of T. When
                // nothing matches, the handle is emptied and the callback returns false.
                Component* c = first_component_of(target, std::type_index(typeid(T)));
                *h = Handle<T>(static_cast<T*>(c));
                return c != nullptr;
            }
        });
        return true;
    }
    // Follows the reference into its target. On an object the segment names a component type, so a
    // path reads REF.COMP.FIELD; on a component the segment is already one of its fields, so it
    // reads REF.FIELD. An empty handle ends the walk.
    Cursor step(void* v, std::string_view seg) const override {
        T* target = static_cast<Handle<T>*>(v)->get();
        if (!target) return {};
        if constexpr (std::is_same_v<T, SceneObject>) {
            return object_component_cursor(*target, seg);
        } else {
            Cursor c = component_cursor(*target);
            return c.codec->step(c.addr, seg);
        }
    }
};

template <class T>
json Ref<T>::to_json(const void* v) const {
    T* t = static_cast<const Handle<T>*>(v)->get();
    if (!t) return nullptr;
    // A component is written as the path of its object alone. Its type follows from T, and reading
    // the path back picks the first match on that object.
    if constexpr (std::is_same_v<T, SceneObject>) return object_path(t);
    else return object_path(object_of(t));
}

template <class E>
struct Enum final : FieldCodec {
    std::string type_name() const override {
        std::string s = "enum(";
        bool first = true;
        for (const auto& [n, val] : EnumNames<E>::values) {
            if (!first) s += "|";
            s += n;
            first = false;
        }
        return s + ")";
    }
    json to_json(const void* v) const override {
        const int x = static_cast<int>(*static_cast<const E*>(v));
        // If two names share a value, the first in the table is written, though from_json accepts
        // both. A value with no name falls through to its number.
        for (const auto& [n, val] : EnumNames<E>::values)
            if (val == x) return n;
        return x;
    }
    bool from_json(void* v, const json& j, LoadContext&) const override {
        if (j.is_string()) {
            for (const auto& [n, val] : EnumNames<E>::values)
                if (j.get<std::string>() == n) {
                    *static_cast<E*>(v) = static_cast<E>(val);
                    return true;
                }
            return false;
        }
        if (j.is_number_integer()) {
            // Numbers must appear in the table too, so a cast cannot produce an unlisted
            // enumerator.
            for (const auto& [n, val] : EnumNames<E>::values)
                if (j.get<int>() == val) {
                    *static_cast<E*>(v) = static_cast<E>(val);
                    return true;
                }
        }
        return false;
    }
};

template <class T>
struct Array final : FieldCodec {
    std::string type_name() const override { return "array<" + codec_for<T>().type_name() + ">"; }
    json to_json(const void* v) const override {
        json a = json::array();
        for (const auto& e : *static_cast<const std::vector<T>*>(v)) a.push_back(codec_for<T>().to_json(&e));
        return a;
    }
    bool from_json(void* v, const json& j, LoadContext& ctx) const override {
        if (!j.is_array()) return false;
        auto& vec = *static_cast<std::vector<T>*>(v);
        // References defer into the elements, so build in place and swap buffers
        // (elements keep their addresses); a bad element keeps the old value.
        std::vector<T> fresh(j.size());
        // A bad element does not stop the loop, so one load reports them all.
        bool ok = true;
        for (std::size_t i = 0; i < j.size(); ++i) {
            // Takes the element's address, so the vector gets its full size up front and must not
            // grow. std::vector<bool> would not work here, as its elements have no address of
            // their own.
            if (!codec_for<T>().from_json(&fresh[i], j[i], ctx)) {
                ctx.error("element " + std::to_string(i) + ": expected " + codec_for<T>().type_name());
                ok = false;
            }
        }
        if (ok) vec.swap(fresh);
        // The losing buffer may still be the target of pending references.
        auto dropped = std::make_shared<std::vector<T>>();
        // Swapping the vector moves the buffer without moving its elements. After success this is
        // the old value, which earlier references may still point into; after a failure it is the
        // new one, whose good elements may have queued references.
        dropped->swap(fresh);
        ctx.keep_until_resolved(std::move(dropped));
        return ok;
    }
    Cursor step(void* v, std::string_view seg) const override {
        auto& vec = *static_cast<std::vector<T>*>(v);
        std::size_t i = 0;
        for (char ch : seg) {
            // Digits only, so a sign or a name ends the walk; "12" is built as 1 * 10 + 2. The
            // empty segment passes the loop and is caught below.
            if (ch < '0' || ch > '9') return {};
            i = i * 10 + static_cast<std::size_t>(ch - '0');
        }
        if (seg.empty() || i >= vec.size()) return {};
        // Points into the vector's buffer, so the cursor is good until the vector is resized or
        // replaced.
        return {&vec[i], &codec_for<T>()};
    }
};

template <class R>
const RecordInfo& record_info() {
    // Built on first use by letting R::reflect list its fields into the builder, then shared by
    // each codec call for R.
    static const RecordInfo info = [] {
        RecordInfo ri;
        ri.name = R::type_name;
        RecordBuilder<R> b(ri);
        R::reflect(b);
        return ri;
    }();
    return info;
}

template <class R>
struct Record final : FieldCodec {
    std::string type_name() const override { return R::type_name; }
    json to_json(const void* v) const override {
        json o = json::object();
        // address takes a non-const pointer; the const_cast is only for that, since to_json just
        // reads.
        for (const auto& f : record_info<R>().fields)
            o[f.name] = f.codec->to_json(f.address(const_cast<void*>(v)));
        return o;
    }
    // Works field by field, unlike an array: keys missing from the JSON keep their present value,
    // so a partial object acts as an override. Unknown keys and bad values are reported here and
    // the rest is still read. False is returned only when the JSON is not an object.
    bool from_json(void* v, const json& j, LoadContext& ctx) const override {
        if (!j.is_object()) return false;
        for (const auto& [key, val] : j.items()) {
            const FieldInfo* f = record_info<R>().field(key);
            if (!f) {
                ctx.error("unknown field '" + key + "' in " + R::type_name);
                continue;
            }
            if (!f->codec->from_json(f->address(v), val, ctx))
                ctx.error("field '" + key + "': expected " + f->codec->type_name());
        }
        return true;
    }
    Cursor step(void* v, std::string_view seg) const override {
        const FieldInfo* f = record_info<R>().field(seg);
        if (!f) return {};
        return {f->address(v), f->codec};
    }
};

template <class T>
struct is_handle : std::false_type {};
template <class T>
struct is_handle<Handle<T>> : std::true_type {};
template <class T>
struct is_vector : std::false_type {};
template <class T>
struct is_vector<std::vector<T>> : std::true_type {};

// A type counts as a record when its reflect function accepts a RecordBuilder for it; no base
// class is needed.
template <class T>
concept record_type = requires(RecordBuilder<T>& b) { T::reflect(b); };

}  // namespace codec

// Each T gets one function-local static, which lives until the program ends, so fields and cursors
// can keep a pointer to it. Types must match exactly: double does not fall back to float but
// reaches the static_assert. That condition depends on T so that it fires only when an unsupported
// type is really used.
template <class T>
const FieldCodec& codec_for() {
    if constexpr (std::is_same_v<T, int>) { static const codec::Int c; return c; }
    else if constexpr (std::is_same_v<T, float>) { static const codec::Float c; return c; }
    else if constexpr (std::is_same_v<T, bool>) { static const codec::Bool c; return c; }
    else if constexpr (std::is_same_v<T, std::string>) { static const codec::String c; return c; }
    else if constexpr (std::is_same_v<T, Vec2>) { static const codec::VecN<2, Vec2> c; return c; }
    else if constexpr (std::is_same_v<T, Vec3>) { static const codec::VecN<3, Vec3> c; return c; }
    else if constexpr (std::is_same_v<T, Vec4>) { static const codec::VecN<4, Vec4> c; return c; }
    else if constexpr (std::is_same_v<T, Quat>) { static const codec::Rotation c; return c; }
    else if constexpr (std::is_same_v<T, Color>) { static const codec::ColorCodec c; return c; }
    else if constexpr (std::is_same_v<T, LayerMask>) { static const codec::Mask c; return c; }
    else if constexpr (std::is_same_v<T, AssetRef>) { static const codec::Asset c; return c; }
    else if constexpr (std::is_same_v<T, TemplateRef>) { static const codec::TemplateCodec c; return c; }
    else if constexpr (codec::is_handle<T>::value) { static const codec::Ref<typename T::element_type> c; return c; }
    else if constexpr (codec::is_vector<T>::value) { static const codec::Array<typename T::value_type> c; return c; }
    else if constexpr (std::is_enum_v<T>) { static const codec::Enum<T> c; return c; }
    else if constexpr (codec::record_type<T>) { static const codec::Record<T> c; return c; }
    else static_assert(sizeof(T) == 0, "no field codec for this type");
}

}  // namespace mf
