#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ui {

// An installed font face at a size in points, found through fontconfig.
//
// named() takes what the platform's font lookup takes: a face name ("DejaVuSans-Bold",
// "HelveticaNeue-Bold") or a family name ("Arial", "Liberation Serif"). It finds the installed
// face, or the face of a metric-compatible family that fontconfig aliases to the name
// ("Arial" → Liberation Sans); a face name's style ("-Bold", "-Italic") is kept. A family that
// neither exists nor has an alias ("Helvetica Neue") is looked up without its last word
// ("Helvetica"), as the platform's families extend their base family. Anything else gives no
// font; fontconfig's generic fallback never counts as a match. Any thread.
class Font {
public:
    [[nodiscard]] static std::optional<Font> named(const std::string& name, double pointSize);
    [[nodiscard]] static Font systemFont(double pointSize);
    [[nodiscard]] static Font boldSystemFont(double pointSize);
    // The installed families, sorted by name.
    [[nodiscard]] static std::vector<std::string> familyNames();
    // The face names of an installed family, sorted.
    [[nodiscard]] static std::vector<std::string> fontNames(const std::string& familyName);

    // The face's PostScript name ("LiberationSans-Bold").
    [[nodiscard]] const std::string& fontName() const { return fontName_; }
    [[nodiscard]] const std::string& familyName() const { return familyName_; }
    [[nodiscard]] double pointSize() const { return pointSize_; }
    // OpenType weight (400 regular, 700 bold) and slant, for text layout.
    [[nodiscard]] int weight() const { return weight_; }
    [[nodiscard]] bool isItalic() const { return italic_; }
    [[nodiscard]] Font withSize(double pointSize) const;

    bool operator==(const Font&) const = default;

private:
    Font(std::string fontName, std::string familyName, int weight, bool italic, double pointSize);

    std::string fontName_;
    std::string familyName_;
    int weight_ = 400;
    bool italic_ = false;
    double pointSize_ = 17;
};

} // namespace ui
