// Every audio type content can name.
#include "engine/audio/AudioTypes.h"

#include <filesystem>

#include "engine/audio/AudioClip.h"
#include "engine/content/TypeRegistry.h"

namespace engine {

// The checks run independently, so one clip can report several bad fields; only the two file
// checks exclude each other.
void RegisterAudioTypes(TypeRegistry& types) {
  types.Asset<AudioClip>("AudioClip")
      .Field("file", &AudioClip::file)
      .Field("volume", &AudioClip::volume)
      .Field("pitchVariation", &AudioClip::pitchVariation)
      .Field("maxVoices", &AudioClip::maxVoices)
      .Field("minInterval", &AudioClip::minInterval)
      .Field("priority", &AudioClip::priority)
      .Method("Play", &AudioClip::Play)
      .Method("PlayPitched", &AudioClip::PlayPitched)
      .Validate([](AudioClip& c, DecodeContext& ctx) {
        // `at` has to outlive the Error call, so that the field's name is still pushed when the
        // problem is reported.
        const auto field = [&](const char* name, const char* problem) {
          auto at = ctx.Push(name);
          ctx.Error(problem);
        };
        // Files stay inside the content folder.
        const std::filesystem::path file(c.file);
        // The root name is tested separately because on Windows a path such as C:x.wav has a drive
        // yet is not absolute.
        bool escapes = file.is_absolute() || file.has_root_name();
        // Whole path parts are compared: a/../b.wav is refused, a..b.wav passes.
        for (const auto& part : file) escapes = escapes || part == "..";
        if (c.file.empty()) field("file", "a sound needs a file, e.g. \"sounds/tap.wav\"");
        else if (escapes) field("file", "the file must be a path inside the content folder (no leading / and no ..)");
        // Written as a negated range so that NaN, which fails every comparison, is reported too.
        if (!(c.volume >= 0 && c.volume <= 1)) field("volume", "volume runs from 0 to 1");
        if (!(c.pitchVariation >= 0 && c.pitchVariation <= 0.5f)) field("pitchVariation", "pitchVariation runs from 0 to 0.5");
        if (c.maxVoices < 0) field("maxVoices", "maxVoices cannot be negative (0: no limit)");
        if (!(c.minInterval >= 0)) field("minInterval", "minInterval cannot be negative");
      });
}

}  // namespace engine
