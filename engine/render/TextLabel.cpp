#include "engine/render/TextLabel.h"

#include "engine/render/RenderWorld.h"

namespace engine {

void TextLabel::OnEnable() { RenderWorld::Of(engine()).labels.Add(*this); }
void TextLabel::OnDisable() { RenderWorld::Of(engine()).labels.Remove(*this); }

}  // namespace engine
