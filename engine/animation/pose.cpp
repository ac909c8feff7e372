#include "engine/animation/pose.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"

namespace mf {

namespace {

bool resolve(SceneObject& root, const Clip& clip, const Curve& curve, CurveTarget& target) {
    if (!target.object) {
        SceneObject* obj = curve.path.empty() ? &root : root.find_path(curve.path);
        if (!obj) {
            log_once("anim-path:" + clip.source + ":" + root.path() + ":" + curve.path,
                     "[animation] " + clip.source + ": no object '" + curve.path + "' below " + root.path());
            return false;
        }
        target.object = Handle<SceneObject>(obj);
        target.component.reset();
    }
    if (!curve.drives_field()) return true;
    if (!target.component) {
        const TypeInfo* type = TypeRegistry::instance().find(curve.component);
        Component* comp = type ? target.object.get()->get(*type) : nullptr;
        if (!comp) {
            log_once("anim-comp:" + clip.source + ":" + target.object.get()->path() + ":" + curve.component,
                     "[animation] " + clip.source + ": " + target.object.get()->path() + " has no " +
                         curve.component);
            return false;
        }
        target.component = Handle<Component>(comp);
    }
    return true;
}

Vec3 read_vec(const Transform& t, TransformChannel ch) {
    if (ch <= TransformChannel::position_z) return t.local_position();
    if (ch <= TransformChannel::euler_z) return t.local_euler();
    return t.local_scale();
}

int axis_of(TransformChannel ch) { return (static_cast<int>(ch) - 1) % 3; }

}  // namespace

PoseBlender::Channel& PoseBlender::channel_for(const CurveTarget& target, const Curve& curve, const Clip& clip) {
    for (Channel& c : channels_) {
        if (!(c.object == target.object) || c.transform != curve.channel) continue;
        if (curve.drives_field() && (!(c.component == target.component) || *c.field != curve.field)) continue;
        return c;
    }
    Channel c;
    c.object = target.object;
    c.component = target.component;
    c.transform = curve.channel;
    c.field = &curve.field;
    c.source = &clip.source;
    channels_.push_back(std::move(c));
    return channels_.back();
}

void PoseBlender::add(SceneObject& root, const Clip& clip, CurveTargets& targets, float time, float weight,
                      int layer) {
    if (weight <= 0) return;
    targets.resize(clip.curves.size());
    for (std::size_t i = 0; i < clip.curves.size(); ++i) {
        const Curve& curve = clip.curves[i];
        if (!resolve(root, clip, curve, targets[i])) continue;
        Channel& ch = channel_for(targets[i], curve, clip);
        auto it = std::find_if(ch.layers.begin(), ch.layers.end(), [layer](const LayerSum& s) { return s.layer == layer; });
        if (it == ch.layers.end()) {
            ch.layers.push_back({layer, 0, 0});
            it = ch.layers.end() - 1;
        }
        it->weight += weight;
        it->weighted += weight * curve.sample(time);
    }
}

bool PoseBlender::read(const Channel& c, float& out) {
    SceneObject* obj = c.object.get();
    if (!obj) return false;
    if (c.transform != TransformChannel::none) {
        out = read_vec(obj->transform(), c.transform)[axis_of(c.transform)];
        return true;
    }
    Component* comp = c.component.get();
    if (!comp) return false;
    const Cursor cur = field_cursor(*comp, *c.field);
    if (cur && cur.codec->get_float(cur.addr, out)) return true;
    log_once("anim-field:" + *c.source + ":" + comp->type().name + "." + *c.field,
             "[animation] " + *c.source + ": " + comp->type().name + "." + *c.field + " is not a number field");
    return false;
}

void PoseBlender::write(const Channel& c, float value) {
    SceneObject* obj = c.object.get();
    if (c.transform != TransformChannel::none) {
        Transform& t = obj->transform();
        Vec3 v = read_vec(t, c.transform);
        v[axis_of(c.transform)] = value;
        if (c.transform <= TransformChannel::position_z) t.set_local_position(v);
        else if (c.transform <= TransformChannel::euler_z) t.set_local_euler(v);
        else t.set_local_scale(v);
        return;
    }
    const Cursor cur = field_cursor(*c.component.get(), *c.field);
    cur.codec->set_float(cur.addr, value);
}

void PoseBlender::apply(const std::function<float(int)>& layer_weight) {
    for (Channel& c : channels_) {
        float value = 0;
        if (!read(c, value)) continue;
        std::sort(c.layers.begin(), c.layers.end(), [](const LayerSum& a, const LayerSum& b) { return a.layer < b.layer; });
        for (const LayerSum& s : c.layers) {
            const float cover = std::min(1.f, s.weight) * std::clamp(layer_weight(s.layer), 0.f, 1.f);
            value += (s.weighted / s.weight - value) * cover;
        }
        write(c, value);
    }
    channels_.clear();
}

}  // namespace mf
