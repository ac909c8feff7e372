#include "engine/ui/image.hpp"

#include <cmath>

namespace mf {

namespace {
float sane_fill(float v) { return std::isnan(v) ? 0.f : clamp01(v); }
}  // namespace

void Image::reflect(TypeBuilder<Image>& t) {
    t.field("sprite", &Image::sprite);
    t.field("color", &Image::color);
    t.field("image_type", &Image::type);  // "type" names the component in scene data
    t.field("fill_amount", &Image::fill_amount_);
    t.field("hit_target", &Image::hit_target);
    t.method("set_fill_amount", &Image::set_fill_amount, expose_widget | expose_message);
}

float Image::fill_amount() const { return sane_fill(fill_amount_); }

void Image::set_fill_amount(float v) { fill_amount_ = sane_fill(v); }

// Scene data lands before creation; normalise it once here.
void Image::on_create() { fill_amount_ = sane_fill(fill_amount_); }

}  // namespace mf
