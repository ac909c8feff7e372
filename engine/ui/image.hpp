#pragma once
// Image: a sprite drawn inside its RectTransform; Filled images show only
// `fill_amount` of the sprite (health bars, reload rings).
#include "engine/core/component.hpp"
#include "engine/core/types.hpp"
#include "engine/math/math.hpp"

namespace mf {

enum class ImageType { simple, filled };

template <>
struct EnumNames<ImageType> {
    static constexpr std::pair<const char*, int> values[] = {{"Simple", 0}, {"Filled", 1}};
};

class Image : public Component {
public:
    static constexpr const char* type_name = "Image";
    static void reflect(TypeBuilder<Image>& t);

    AssetRef sprite;
    Color color = Color::white();
    ImageType type = ImageType::simple;
    bool hit_target = true;

    // Always in [0,1], even when data or the console wrote something wild.
    float fill_amount() const;
    void set_fill_amount(float v);

    void on_create() override;

private:
    float fill_amount_ = 1.f;
};

}  // namespace mf
