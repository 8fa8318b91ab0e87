/*
 * Computes the numbers behind the graph area. It gives a centred scale widened by the pixel aspect
 * and divided by clamped zooms, and the axis and tick segments of the 2-D frame. It projects 3-D
 * points with rotation sines and cosines, rounding each step to single precision. It rounds the
 * position display to significant digits and snaps it to the axes. It also reads line widths from
 * text with a lenient number scanner.
 */
#include "graphics/GraphGeom.h"

#include <cmath>

namespace miqor {

ScaleRect graphScale(double W, double H, int pxW, int pxH, double scrGX, double scrGY) {
    // A zero in either dimension resets both to 4.
    if (W * H == 0) W = H = 4;
    double ratio = (pxW > 0 && pxH > 0) ? static_cast<double>(pxW) / pxH : 2.0;
    auto zoom = [](double z) {
        if (!std::isfinite(z)) return 1.0;
        z = std::fabs(z);
        return z < 0.1 ? 0.1 : (z > 10 ? 10.0 : z);
    };
    ScaleRect r;
    // Example: W = H = 4 on 800 x 400 pixels with zooms of 1 gives width 8, height 4, left -4, top
    // -2. A zoom of 0 is raised to 0.1, making the width ten times larger.
    r.width = W * ratio / zoom(scrGX);
    r.height = H / zoom(scrGY);
    r.left = -r.width / 2;
    r.top = -r.height / 2;
    return r;
}

std::vector<Segment> frame2D(double W, double H, double exNX, double exNY) {
    std::vector<Segment> s;
    s.push_back({exNX, 0, -exNX, 0});
    s.push_back({0, -exNY, 0, exNY});
    // Tick half-lengths: W = 80 gives tx = 1.
    double tx = W / 80, ty = H / 60;
    for (int k : {-1, 1}) s.push_back({-tx, k * H / 4, tx, k * H / 4});
    for (int k : {-4, -3, -2, -1, 1, 2, 3, 4}) s.push_back({k * W / 4, -ty, k * W / 4, ty});
    return s;
}

Rotation Rotation::fromDegrees(double ax, double ay, double az) {
    const double k = 3.14159265358979 / 180;
    Rotation r;
    r.sx = std::sin(ax * k);
    r.cx = std::cos(ax * k);
    r.sy = std::sin(ay * k);
    r.cy = std::cos(ay * k);
    r.sz = std::sin(az * k);
    r.cz = std::cos(az * k);
    return r;
}

double toSingle(double v) {
    constexpr double kMax = 3.4028234663852886e38;  // largest single
    if (std::isnan(v)) return v;
    // Between the largest single and the halfway point to the next power, the float conversion
    // rounds down to the largest single, so it is returned.
    if (v > kMax || v < -kMax) {
        // Values that round to the largest single still fit.
        if (std::fabs(v) < 3.4028235677973366e38) return v > 0 ? kMax : -kMax;
        return v > 0 ? HUGE_VAL : -HUGE_VAL;
    }
    return static_cast<float>(v);
}

void Rotation::project(double x, double y, double z, double& u, double& v) const {
    // Rotates about z, then y, then x, rounding each intermediate to single precision. The second
    // coordinate is negated.
    double a = toSingle(x * cz - y * sz);
    double b = toSingle(y * cz + x * sz);
    double c = toSingle(z * cy - a * sy);
    u = toSingle(b * cx - c * sx);
    v = -toSingle(c * cx + b * sx);
}

void Rotation::axisImages(double e4, double e5, double e6, double out[3][2]) const {
    // Closed form of project for (e4,0,0), (0,e5,0) and (0,0,e6), without single-precision
    // rounding.
    out[0][0] = e4 * (sz * cx + cz * sy * sx);
    out[0][1] = e4 * -(-cz * sy * cx + sz * sx);
    out[1][0] = e5 * (cz * cx - sz * sy * sx);
    out[1][1] = e5 * -(sz * sy * cx + cz * sx);
    out[2][0] = e6 * (-cy * sx);
    out[2][1] = e6 * (-cy * cx);
}

double roundSig(double v, int n) {
    if (v == 0 || !std::isfinite(v)) return v;
    // Dividing or multiplying by 10^|k| keeps the factor exact. Example: 1234.5 with n = 2 gives k
    // = 2, d = 12.345 and 1200. -0.0456 with n = 2 gives k = -3, d = -45.6 and -0.046.
    double L = std::floor(std::log10(std::fabs(v)));
    double k = L - n + 1;
    double p = std::pow(10.0, std::fabs(k));
    double d = k >= 0 ? v / p : v * p;
    double t = std::trunc(d);
    if (std::fabs(d - t) >= 0.5) t += d < 0 ? -1 : 1;
    return k >= 0 ? t * p : t / p;
}

double snapDistance(double H, int layout) {
    switch (layout) {
        case 2:
        case 4: return H / 500;
        case 3: return H / 120;
        case 5: return H / 150;
        // Layouts other than 2 to 5 use H / 200.
        default: return H / 200;
    }
}

void snapToAxes(double& x, double& y, double s) {
    s = std::fabs(s);
    // The y test includes s, while the x test is strict with 2.5 times the tolerance.
    if (std::fabs(y) <= s) y = 0;
    if (std::fabs(x) < 2.5 * s) x = 0;
}

double leadingNumber(const std::u16string& text) {
    std::string s;
    for (char16_t c : text) {
        // Blanks are dropped anywhere, so "1 2" reads as 12. Scanning stops at the first non-ASCII
        // character.
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\u3000') continue;
        if (c > 0x7F) break;
        s += static_cast<char>(c);
    }
    // sign, digits, point, digits, exponent
    size_t i = 0, n = s.size();
    std::string num;
    if (i < n && (s[i] == '+' || s[i] == '-')) num += s[i++];
    bool digits = false;
    while (i < n && s[i] >= '0' && s[i] <= '9') {
        num += s[i++];
        digits = true;
    }
    if (i < n && s[i] == '.') {
        num += s[i++];
        while (i < n && s[i] >= '0' && s[i] <= '9') {
            num += s[i++];
            digits = true;
        }
    }
    if (!digits) return 0;
    // The exponent may be written d or D. An exponent without digits is dropped, so "3e" reads 3.
    if (i < n && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        std::string e = "e";
        size_t j = i + 1;
        if (j < n && (s[j] == '+' || s[j] == '-')) e += s[j++];
        bool ed = false;
        while (j < n && s[j] >= '0' && s[j] <= '9') {
            e += s[j++];
            ed = true;
        }
        if (ed) num += e;
    }
    double v = std::strtod(num.c_str(), nullptr);
    // Overflow to infinity reads as 0.
    return std::isfinite(v) ? v : 0;
}

long clampLineWidth(double v) {
    v = std::fabs(v);
    if (!(v >= 1)) return 1;  // also NaN
    if (v > 1000) return 1000;
    // In the default rounding mode 2.5 gives 2.
    return static_cast<long>(std::nearbyint(v));
}

bool parseLineWidths(const std::u16string& text, long& axis, long& graph) {
    size_t comma = text.find(u',');
    if (comma == std::u16string::npos) return false;
    axis = clampLineWidth(leadingNumber(text.substr(0, comma)));
    std::u16string rest = text.substr(comma + 1);
    size_t b = 0;
    while (b < rest.size() && rest[b] == u' ') ++b;
    size_t e = rest.find(u' ', b);
    graph = clampLineWidth(leadingNumber(rest.substr(b, e == std::u16string::npos ? std::u16string::npos : e - b)));
    return true;
}

}  // namespace miqor
