#pragma once
// The tutorial popup and the tutorial manager of the game scene, from the
// scene data's "tutorials" section.
#include "scenes/scene_data.hpp"

namespace cascade {

void BuildTutorialUi(const SceneData& tutorials);

}  // namespace cascade
