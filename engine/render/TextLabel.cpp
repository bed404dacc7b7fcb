/*
 * Registers a label with the engine's RenderWorld while it is enabled, by raw pointer.
 */
#include "engine/render/TextLabel.h"

#include "engine/core/Engine.h"
#include "engine/render/RenderWorld.h"

namespace engine {

void TextLabel::OnEnable() { engine().Get<RenderWorld>().labels.Add(this); }
void TextLabel::OnDisable() { engine().Get<RenderWorld>().labels.Remove(this); }

}  // namespace engine
