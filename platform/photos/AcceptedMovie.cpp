/*
 * Accepts a movie exactly when probeMovie can read it, passing on probeMovie's error unchanged.
 */
#include "photos/AcceptedMovie.h"

#include "photos/MovieProbe.h"

namespace photos {

foundation::Status checkAcceptedMovie(const std::filesystem::path& file) {
    auto movie = probeMovie(file);
    if (!movie)
        return movie.error();
    return {};
}

} // namespace photos
