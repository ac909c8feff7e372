/*
 * Blends curve samples into scene objects in two stages. The add method resolves where each curve
 * writes, finds the channel for that property and sums weight and weighted sample per layer. The
 * apply method then reads the value each property holds, blends the layers over it and writes the
 * result back. The held value is the base of the blend, so all states of one object must be added
 * before the single apply that empties the blender. Channels point at strings inside the clips,
 * which must stay alive and in place until then.
 */
#include "engine/animation/pose.hpp"

#include <algorithm>

#include "engine/base/log.hpp"
#include "engine/core/object.hpp"

namespace mf {

namespace {

// Returns false when the curve has nowhere to write; the caller skips that curve and the lookup is
// tried again on the next add. Handles that still hold skip the search by path and type.
bool resolve(SceneObject& root, const Clip& clip, const Curve& curve, CurveTarget& target) {
    if (!target.object) {
        SceneObject* obj = curve.path.empty() ? &root : root.find_path(curve.path);
        if (!obj) {
            log_once("anim-path:" + clip.source + ":" + root.path() + ":" + curve.path,
                     "[animation] " + clip.source + ": no object '" + curve.path + "' below " + root.path());
            return false;
        }
        target.object = Handle<SceneObject>(obj);
        // The cached component belonged to the previous object, so it is dropped to force a lookup
        // on the new one.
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

// Relies on the channel order position, euler, scale: whatever lies past euler_z is read as scale.
// Callers rule out none first.
Vec3 read_vec(const Transform& t, TransformChannel ch) {
    if (ch <= TransformChannel::position_z) return t.local_position();
    if (ch <= TransformChannel::euler_z) return t.local_euler();
    return t.local_scale();
}

// Needs the channels to run in x, y, z triples from value 1: value 5 gives (5 - 1) % 3 = 1, the y
// axis.
int axis_of(TransformChannel ch) { return (static_cast<int>(ch) - 1) % 3; }

}  // namespace

// States that drive the same property must meet in one channel, or the later write would replace
// the earlier one instead of blending. The returned reference holds only until the next call, as
// growing the list can move the channels.
PoseBlender::Channel& PoseBlender::channel_for(const CurveTarget& target, const Curve& curve, const Clip& clip) {
    for (std::size_t i = 0; i < used_; ++i) {
        Channel& c = channels_[i];
        if (!(c.object == target.object) || c.transform != curve.channel) continue;
        if (curve.drives_field() && (!(c.component == target.component) || *c.field != curve.field)) continue;
        return c;
    }
    // Slots past used_ are left over from earlier passes, so every member is set again below and
    // old layer sums are cleared.
    if (used_ == channels_.size()) channels_.emplace_back();
    Channel& c = channels_[used_++];
    c.object = target.object;
    c.component = target.component;
    c.transform = curve.channel;
    c.field = &curve.field;
    c.source = &clip.source;
    c.layers.clear();
    return c;
}

void PoseBlender::add(SceneObject& root, const Clip& clip, CurveTargets& targets, float time, float weight,
                      int layer) {
    // Keeps zero weights out of the sums, because apply divides by the layer's total weight.
    if (weight <= 0) return;
    // Targets match curves by index, so a target list has to stay with the clip it was filled for.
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
        // Weights 0.75 and 0.25 with samples 2 and 6 sum to weight 1 and weighted 3, which apply
        // turns into an average of 3.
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

// Does no checks of its own: apply gets here only for channels that read accepted in the same
// pass.
void PoseBlender::write_field(const Channel& c, float value) {
    const Cursor cur = field_cursor(*c.component.get(), *c.field);
    cur.codec->set_float(cur.addr, value);
}

// All channels of one transform in a single read and write, so Euler angles
// make one trip through the rotation however many axes are animated.
void PoseBlender::write_transform(std::size_t first, const std::vector<float>& values, std::vector<bool>& done) {
    SceneObject* obj = channels_[first].object.get();
    Transform& t = obj->transform();
    Vec3 pos = t.local_position(), euler = t.local_euler(), scale = t.local_scale();
    bool moved = false, turned = false, scaled = false;
    for (std::size_t i = first; i < used_; ++i) {
        const Channel& c = channels_[i];
        if (done[i] || c.transform == TransformChannel::none || c.object.get() != obj) continue;
        done[i] = true;
        const int axis = axis_of(c.transform);
        if (c.transform <= TransformChannel::position_z) pos[axis] = values[i], moved = true;
        else if (c.transform <= TransformChannel::euler_z) euler[axis] = values[i], turned = true;
        else scale[axis] = values[i], scaled = true;
    }
    // Parts without an animated axis are not set, so moving an object does not send its rotation
    // through Euler angles.
    if (moved) t.set_local_position(pos);
    if (turned) t.set_local_euler(euler);
    if (scaled) t.set_local_scale(scale);
}

void PoseBlender::apply(const std::function<float(int)>& layer_weight) {
    std::vector<float>& values = values_;
    std::vector<bool>& done = done_;
    values.assign(used_, 0.f);
    done.assign(used_, false);
    for (std::size_t i = 0; i < used_; ++i) {
        Channel& c = channels_[i];
        if (!read(c, values[i])) {
            // Marking it done keeps the write loop below away from a property that could not be
            // read.
            done[i] = true;
            continue;
        }
        // Each layer blends over the result of the ones beneath, so they must run from lowest to
        // highest.
        std::sort(c.layers.begin(), c.layers.end(), [](const LayerSum& a, const LayerSum& b) { return a.layer < b.layer; });
        // Rotations read back in [0, 360); blend them the short way round.
        const bool angle = c.transform >= TransformChannel::euler_x && c.transform <= TransformChannel::euler_z;
        for (const LayerSum& s : c.layers) {
            // A summed weight of 0.5 on a layer weighted 0.5 covers 0.25, so a held 10 with target
            // 20 becomes 12.5. Sums above 1 count as 1.
            const float cover = std::min(1.f, s.weight) * std::clamp(layer_weight(s.layer), 0.f, 1.f);
            const float target = s.weighted / s.weight;
            // Full cover takes the target as it is, without a detour through the held angle.
            // Partial cover turns the short way: from 350 towards 10 at cover 0.5 gives 360.
            if (angle && cover >= 1) values[i] = target;
            else if (angle) values[i] += delta_angle(values[i], target) * cover;
            else values[i] += (target - values[i]) * cover;
        }
    }
    // Writing starts only after every channel is read and blended, so no write can change the base
    // value of another channel.
    for (std::size_t i = 0; i < used_; ++i) {
        if (done[i]) continue;
        if (channels_[i].transform != TransformChannel::none) {
            write_transform(i, values, done);
        } else {
            write_field(channels_[i], values[i]);
            done[i] = true;
        }
    }
    used_ = 0;
}

}  // namespace mf
