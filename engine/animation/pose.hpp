#pragma once
// Blends the curves of every playing state of one animated object and writes
// the result: local transform channels of objects below it and float fields
// of their components.
//
// Within a layer, states are averaged by weight (a total below 1 blends with
// what the property held); each higher layer blends over the layers beneath
// by its own weight.
#include <functional>
#include <string>
#include <vector>

#include "engine/animation/clip.hpp"
#include "engine/core/handle.hpp"

namespace mf {

class Component;
class SceneObject;

// Where one curve of a clip writes, looked up again only when its target goes away.
struct CurveTarget {
    Handle<SceneObject> object;
    Handle<Component> component;
};

// Per state: one target per curve of its clip.
using CurveTargets = std::vector<CurveTarget>;

class PoseBlender {
public:
    // Adds one state's contribution at `time` with `weight`.
    void add(SceneObject& root, const Clip& clip, CurveTargets& targets, float time, float weight, int layer);
    // Writes every blended channel; `layer_weight(layer)` scales higher layers.
    // Then the blender is empty again, keeping its lists for the next pass.
    void apply(const std::function<float(int)>& layer_weight);
    bool empty() const { return used_ == 0; }

private:
    struct LayerSum {
        int layer = 0;
        float weight = 0;
        float weighted = 0;
    };
    struct Channel {
        Handle<SceneObject> object;
        Handle<Component> component;
        TransformChannel transform = TransformChannel::none;
        const std::string* field = nullptr;  // owned by the clip, alive for this pass
        const std::string* source = nullptr;
        std::vector<LayerSum> layers;
    };

    Channel& channel_for(const CurveTarget& target, const Curve& curve, const Clip& clip);
    static bool read(const Channel& c, float& out);
    static void write_field(const Channel& c, float value);
    void write_transform(std::size_t first, const std::vector<float>& values, std::vector<bool>& done);

    std::vector<Channel> channels_;  // the first used_ are this pass's; the rest are kept slots
    std::size_t used_ = 0;
    std::vector<float> values_;
    std::vector<bool> done_;
};

}  // namespace mf
