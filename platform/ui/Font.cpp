/*
 * Resolves a font name to an installed face through fontconfig, then builds Font values from its
 * PostScript name, family, weight and slant. A name is tried first as an exact PostScript name,
 * then as a family or a configured alias of one, dropping trailing words. Last, it is split at its
 * first dash into a spaced family and a style. Results, misses included, are cached per name under
 * a mutex, and the system fonts use faces of one fixed family.
 */
#include "ui/Font.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <fontconfig/fontconfig.h>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <tuple>

namespace ui {
namespace {

constexpr const char* systemFamily = "DejaVu Sans";

// The deleters let unique_ptr release fontconfig objects on every return path.
struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct FontSetDeleter {
    void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};
struct ObjectSetDeleter {
    void operator()(FcObjectSet* set) const { FcObjectSetDestroy(set); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;
using FontSet = std::unique_ptr<FcFontSet, FontSetDeleter>;

struct Face {
    std::string postscriptName;
    std::string family;
    std::string style;
    int weight = 400;
    bool italic = false;
};

std::string stringOf(FcPattern* pattern, const char* object) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value)
        return {};
    return reinterpret_cast<const char*>(value);
}

// Missing strings come back empty. Weight is converted from fontconfig's scale to OpenType's,
// where regular is 400, and stays 400 when absent. Any slant other than roman, oblique included,
// counts as italic.
Face faceOf(FcPattern* pattern) {
    Face face{stringOf(pattern, FC_POSTSCRIPT_NAME), stringOf(pattern, FC_FAMILY),
              stringOf(pattern, FC_STYLE)};
    int weight = FC_WEIGHT_REGULAR;
    if (FcPatternGetInteger(pattern, FC_WEIGHT, 0, &weight) == FcResultMatch)
        face.weight = static_cast<int>(FcWeightToOpenTypeDouble(weight));
    int slant = FC_SLANT_ROMAN;
    if (FcPatternGetInteger(pattern, FC_SLANT, 0, &slant) == FcResultMatch)
        face.italic = slant != FC_SLANT_ROMAN;
    return face;
}

// Every installed face whose `object` equals `value` exactly (an empty value lists all).
std::vector<Face> installedFaces(const char* object, const std::string& value) {
    FcInit();
    Pattern pattern(FcPatternCreate());
    if (!value.empty())
        FcPatternAddString(pattern.get(), object, reinterpret_cast<const FcChar8*>(value.c_str()));
    std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(
        FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_POSTSCRIPT_NAME, FC_WEIGHT, FC_SLANT, nullptr));
    // A null set, from a failed listing, yields no faces.
    FontSet set(FcFontList(nullptr, pattern.get(), objects.get()));
    std::vector<Face> faces;
    for (int index = 0; set && index < set->nfont; ++index)
        faces.push_back(faceOf(set->fonts[index]));
    // Sorting by PostScript name makes every first-match and tie-break below independent of
    // fontconfig's listing order.
    std::sort(faces.begin(), faces.end(), [](const Face& left, const Face& right) {
        return left.postscriptName < right.postscriptName;
    });
    return faces;
}

// The families fontconfig's configuration puts behind a family name, in its order.
std::vector<std::string> substitutedFamilies(const std::string& family) {
    Pattern pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    std::vector<std::string> families;
    FcChar8* value = nullptr;
    for (int index = 0;
         FcPatternGetString(pattern.get(), FC_FAMILY, index, &value) == FcResultMatch; ++index)
        families.emplace_back(reinterpret_cast<const char*>(value));
    return families;
}

// The installed families configured as aliases of `family`: those its substitution adds that a
// name nobody configured does not get (the generic fallbacks).
std::vector<std::string> aliasFamilies(const std::string& family) {
    // A made-up family name gets only the generic fallbacks, which are excluded. The name itself
    // and families with no installed face are excluded too.
    const auto generic = substitutedFamilies("varnelo-unconfigured-family");
    const std::set<std::string> fallbacks(generic.begin(), generic.end());
    std::vector<std::string> aliases;
    for (const auto& candidate : substitutedFamilies(family)) {
        if (candidate != family && !fallbacks.contains(candidate) &&
            !installedFaces(FC_FAMILY, candidate).empty())
            aliases.push_back(candidate);
    }
    return aliases;
}

// These are substring tests on the style name, so "SemiBold" and "Bold Italic" both count as bold.
bool isBold(const std::string& style) {
    return style.find("Bold") != std::string::npos || style.find("Heavy") != std::string::npos ||
           style.find("Black") != std::string::npos;
}

bool isItalicStyle(const std::string& style) {
    return style.find("Italic") != std::string::npos || style.find("Oblique") != std::string::npos;
}

// The face of the family whose style is closest to the wanted one: same boldness and slant,
// preferring the plainest such face ("Regular", "Book").
std::optional<Face> faceInFamily(const std::string& family, const std::string& style) {
    const auto faces = installedFaces(FC_FAMILY, family);
    const bool bold = isBold(style);
    const bool italic = isItalicStyle(style);
    std::optional<Face> best;
    for (const auto& face : faces) {
        if (isBold(face.style) != bold || face.italic != italic)
            continue;
        // The shortest PostScript name wins. On equal length the strict comparison keeps the
        // earlier face in sorted order. With no match the result is nullopt, and the caller tries
        // the next alias.
        if (!best || face.postscriptName.size() < best->postscriptName.size())
            best = face;
    }
    return best;
}

// Any face of the family, the closest to the style first (boldness, then slant, then the
// plainest): a family installed without the style is still itself, not an alias's or a
// fallback's face. URW's Z003 has only a medium italic face.
std::optional<Face> nearestFaceInFamily(const std::string& family, const std::string& style) {
    const bool bold = isBold(style);
    const bool italic = isItalicStyle(style);
    // Tuples compare in order, so a boldness mismatch outweighs a slant mismatch, which outweighs
    // name length. For a bold style, a bold roman face beats a regular italic one. Any installed
    // face of the family is returned.
    const auto distance = [&](const Face& face) {
        return std::tuple(isBold(face.style) != bold, face.italic != italic,
                          face.postscriptName.size());
    };
    std::optional<Face> best;
    for (const auto& face : installedFaces(FC_FAMILY, family)) {
        if (!best || distance(face) < distance(*best))
            best = face;
    }
    return best;
}

// "HelveticaNeue" → "Helvetica Neue".
std::string spacedFamily(const std::string& name) {
    std::string spaced;
    for (size_t index = 0; index < name.size(); ++index) {
        // A space goes before an uppercase letter that follows a lowercase one, so "DejaVuSans"
        // gives "Deja Vu Sans", while a run of capitals stays together.
        const bool wordStart = index > 0 && std::isupper(static_cast<unsigned char>(name[index])) &&
                               std::islower(static_cast<unsigned char>(name[index - 1]));
        if (wordStart)
            spaced += ' ';
        spaced += name[index];
    }
    return spaced;
}

std::optional<Face> familyOrAlias(std::string family, const std::string& style) {
    // Trailing words are dropped one at a time: "Helvetica Neue Light", then "Helvetica Neue",
    // then "Helvetica", stopping after a one-word name. At each step the family itself comes
    // before its aliases, which must match the style.
    while (!family.empty()) {
        if (auto face = nearestFaceInFamily(family, style))
            return face;
        for (const auto& alias : aliasFamilies(family)) {
            if (auto face = faceInFamily(alias, style))
                return face;
        }
        const auto lastSpace = family.rfind(' ');
        if (lastSpace == std::string::npos)
            break;
        family.resize(lastSpace);
    }
    return std::nullopt;
}

std::optional<Face> lookUpUncached(const std::string& name) {
    // An exact PostScript name wins outright; with several matches, the first in sorted order is
    // taken.
    const auto byFaceName = installedFaces(FC_POSTSCRIPT_NAME, name);
    if (!byFaceName.empty())
        return byFaceName.front();
    if (auto face = familyOrAlias(name, "Regular"))
        return face;
    // The split at the first dash runs only after the whole name failed as a family, so "Foo-Bold"
    // asks for "Foo" in "Bold". A name without a dash is retried with its words spaced, in
    // "Regular".
    const auto dash = name.find('-');
    const std::string family = spacedFamily(name.substr(0, dash));
    const std::string style = dash == std::string::npos ? "Regular" : name.substr(dash + 1);
    return familyOrAlias(family, style);
}

// Lookups ask fontconfig several times; screens ask for the same few names again and again.
std::optional<Face> lookUp(const std::string& name) {
    static std::mutex mutex;
    static std::map<std::string, std::optional<Face>> found;
    std::lock_guard lock(mutex);
    const auto cached = found.find(name);
    if (cached != found.end())
        return cached->second;
    // Misses are stored too, so an unknown name is not looked up again. The lock is held across
    // the lookup, so concurrent first requests run one after another.
    return found[name] = lookUpUncached(name);
}

} // namespace

Font::Font(std::string fontName, std::string familyName, int weight, bool italic, double pointSize)
    : fontName_(std::move(fontName)), familyName_(std::move(familyName)), weight_(weight),
      italic_(italic), pointSize_(pointSize) {}

std::optional<Font> Font::named(const std::string& name, double pointSize) {
    // An empty name is refused here because installedFaces treats an empty value as matching every
    // face.
    if (name.empty())
        return std::nullopt;
    const auto face = lookUp(name);
    if (!face)
        return std::nullopt;
    return Font(face->postscriptName, face->family, face->weight, face->italic, pointSize);
}

Font Font::systemFont(double pointSize) {
    // The face is looked up once per process in a function-local static, and the font is always
    // marked non-italic.
    static const auto face = faceInFamily(systemFamily, "Regular");
    assert(face && "the system font family is not installed");
    return Font(face->postscriptName, face->family, face->weight, false, pointSize);
}

Font Font::boldSystemFont(double pointSize) {
    static const auto face = faceInFamily(systemFamily, "Bold");
    assert(face && "the bold system font is not installed");
    return Font(face->postscriptName, face->family, face->weight, false, pointSize);
}

std::vector<std::string> Font::familyNames() {
    std::set<std::string> families;
    // The set removes families shared by several faces and yields them sorted.
    for (const auto& face : installedFaces(FC_FAMILY, {}))
        families.insert(face.family);
    return {families.begin(), families.end()};
}

// An empty family name lists every installed face's name.
std::vector<std::string> Font::fontNames(const std::string& familyName) {
    std::set<std::string> names;
    for (const auto& face : installedFaces(FC_FAMILY, familyName))
        names.insert(face.postscriptName);
    return {names.begin(), names.end()};
}

Font Font::withSize(double pointSize) const {
    Font resized = *this;
    resized.pointSize_ = pointSize;
    return resized;
}

} // namespace ui
