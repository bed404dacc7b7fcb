/*
 * Adds two switches to the debug panel, each a getter paired with a setter. The overlay switch
 * keeps its state in a reference to the spawned object, while the automatic switch reads and
 * writes the buffer manager directly.
 */
#include "game/rendering/RenderingDebug.h"

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/debug/DebugPanel.h"
#include "engine/render/ScalableBuffers.h"

void AddRenderingToPanel(engine::DebugOptionsList& panel, engine::Engine& engine) {
  // Both lambdas outlive this function and must see the same reference, hence the shared pointer.
  auto overlay = std::make_shared<engine::Ref<engine::SceneObject>>();
  panel.AddBool(
      "Rendering", "Dynamic Resolution", [overlay] { return static_cast<bool>(*overlay); },
      [overlay, &engine](bool on) {
        // Without this test, switching on twice would spawn a second overlay and lose track of the
        // first.
        if (on == static_cast<bool>(*overlay)) return;
        if (!on) {
          engine.Destroy(overlay->get());
          overlay->Reset();
          return;
        }
        engine::Template* t = engine.templates().Find("DynamicResolutionOverlay");
        if (!t) {
          engine::Log::Error("No DynamicResolutionOverlay template in the content: no report to show.");
          return;
        }
        engine::SceneObject* made = t->Instantiate(engine);
        if (!made) return;
        engine.DontDestroyOnLoad(*made);  // stays across level reloads and scene changes
        overlay->Reset(made);
      });
  panel.AddBool(
      "Rendering", "Auto Resolution", [&engine] { return engine.Get<engine::ScalableBufferManager>().automatic(); },
      [&engine](bool on) { engine.Get<engine::ScalableBufferManager>().SetAutomatic(on); });
}
