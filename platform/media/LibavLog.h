#pragma once

namespace media {

// libav writes notes to stderr at its default level: an encoder's banner and settings, a probe's
// account of the formats it tried. This keeps its errors only. libav's level is one setting for
// the whole process, so the program sets it once at its start, before any thread uses libav.
void limitLibavLogToErrors();

} // namespace media
