#pragma once
// The engine's frame schedule: where each standard system runs and in which order inside its
// phase. This is the one place that decides it; docs/architecture.md has the same table.
//
//   phase         order  system
//   frame start   -20    FrameTimingManager  the frame's CPU time starts (after input)
//   frame start   -10    DebugPanel        before the interface: a press on the panel is claimed,
//                                          and neither the interface nor the game takes it
//   frame start     0    ui::UiSystem      pointer events routed, so OnUpdate knows what was taken
//   frame start    10    AdNetwork         after the routing (a tap on an ad's button counts at
//                                          once); its notifications reach the game before OnUpdate
//   physics step    0    PhysicsWorld      after every OnFixedUpdate of the step
//   tweens          0    TweenManager      tweens first ...
//   tweens         10    AnimationSystem   ... then clips and controllers, so an animated pose
//                                          wins over a tween on the same property
//   late frame      0    CameraSystem      after OnLateUpdate: virtual cameras, then the brain
//   render          0    Renderer          only with a window
//   end of frame    0    Audio             after everything that plays sounds; without a
//                                          device it mixes the frame's sound here, silently
//   end of frame  100    FrameTimingManager  the frame's CPU time ends
//   end of frame  110    AutoResolutionSystem  the frame's time, just measured, sets the render scale
#include "engine/core/Engine.h"

namespace engine::schedule {

inline constexpr SchedulePlace kFrameTimingStart{FramePhase::FrameStart, -20};
inline constexpr SchedulePlace kDebugPanel{FramePhase::FrameStart, -10};
inline constexpr SchedulePlace kInterface{FramePhase::FrameStart, 0};
inline constexpr SchedulePlace kAds{FramePhase::FrameStart, 10};
inline constexpr SchedulePlace kPhysics{FramePhase::PhysicsStep, 0};
inline constexpr SchedulePlace kTweens{FramePhase::Tweens, 0};
inline constexpr SchedulePlace kAnimation{FramePhase::Tweens, 10};
inline constexpr SchedulePlace kCameras{FramePhase::LateFrame, 0};
inline constexpr SchedulePlace kRenderer{FramePhase::Render, 0};
inline constexpr SchedulePlace kAudio{FramePhase::EndOfFrame, 0};
inline constexpr SchedulePlace kFrameTimingEnd{FramePhase::EndOfFrame, 100};
inline constexpr SchedulePlace kAutoResolution{FramePhase::EndOfFrame, 110};

}  // namespace engine::schedule
