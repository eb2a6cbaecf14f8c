// Build tool: turns an XPM picture (one character per pixel) into a Windows .ico file.
//
// Usage: setup_icongen INPUT.xpm OUTPUT.ico
//
// The icon holds one image of the picture's size as a 32-bit BGRA bitmap with its AND mask
// (transparent where the XPM colour is None), the layout every icon reader knows:
//
//   OFFSET  SIZE  MEANING
//   0       6     ICONDIR: reserved 0, type 1 (icon), image count 1
//   6       16    ICONDIRENTRY: width, height (0 means 256), colours 0, reserved 0, planes 1,
//                 bits per pixel 32, size of the image data, offset of the image data (22)
//   22      40    BITMAPINFOHEADER: size 40, width, height × 2 (colour rows and mask rows),
//                 planes 1, bits 32, compression 0, image size, 0, 0, 0, 0
//   62      ...   colour rows, bottom row first, B G R A per pixel
//   ...     ...   mask rows, bottom row first, one bit per pixel (1 = transparent), each row
//                 padded to a multiple of 4 bytes
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;  // 0 alpha for transparent pixels
};

// The quoted strings of the XPM's C array, in order.
std::vector<std::string> QuotedStrings(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    bool inComment = false;
    while (at < text.size()) {
        if (inComment) {
            std::size_t end = text.find("*/", at);
            if (end == std::string::npos) break;
            at = end + 2;
            inComment = false;
        } else if (text.compare(at, 2, "/*") == 0) {
            inComment = true;
            at += 2;
        } else if (text[at] == '"') {
            std::size_t end = text.find('"', at + 1);
            if (end == std::string::npos) break;
            out.push_back(text.substr(at + 1, end - at - 1));
            at = end + 1;
        } else {
            ++at;
        }
    }
    return out;
}

bool ParseXpm(const std::string& text, Picture& picture, std::string& error) {
    const std::vector<std::string> lines = QuotedStrings(text);
    if (lines.empty()) return error = "no XPM header", false;
    std::istringstream header(lines[0]);
    int colours = 0, perPixel = 0;
    if (!(header >> picture.width >> picture.height >> colours >> perPixel) || perPixel != 1 || picture.width <= 0 ||
        picture.height <= 0 || picture.width > 256 || picture.height > 256)
        return error = "unsupported XPM header '" + lines[0] + "'", false;
    if (lines.size() < 1u + colours + picture.height) return error = "XPM too short", false;
    std::map<char, std::uint32_t> table;
    for (int i = 0; i < colours; ++i) {
        const std::string& line = lines[1 + i];
        std::size_t c = line.find(" c ");
        if (line.empty() || c == std::string::npos) return error = "bad colour line '" + line + "'", false;
        std::string value = line.substr(c + 3);
        while (!value.empty() && value.back() == ' ') value.pop_back();
        if (value == "None") table[line[0]] = 0;
        else if (value.size() == 7 && value[0] == '#')
            table[line[0]] = 0xFF000000u | static_cast<std::uint32_t>(std::stoul(value.substr(1), nullptr, 16));
        else return error = "unsupported colour '" + value + "'", false;
    }
    for (int y = 0; y < picture.height; ++y) {
        const std::string& row = lines[1 + colours + y];
        if (static_cast<int>(row.size()) != picture.width) return error = "row " + std::to_string(y) + " has the wrong width", false;
        for (char ch : row) {
            auto it = table.find(ch);
            if (it == table.end()) return error = std::string("unknown pixel character '") + ch + "'", false;
            picture.argb.push_back(it->second);
        }
    }
    return true;
}

void Put16(std::string& out, unsigned v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

std::string IconBytes(const Picture& p) {
    const int maskRow = ((p.width + 31) / 32) * 4;
    const std::uint32_t imageSize = 40 + p.width * p.height * 4 + maskRow * p.height;
    std::string out;
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, 1);
    out += static_cast<char>(p.width == 256 ? 0 : p.width);
    out += static_cast<char>(p.height == 256 ? 0 : p.height);
    out += '\0';
    out += '\0';
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, imageSize);
    Put32(out, 22);
    Put32(out, 40);
    Put32(out, p.width);
    Put32(out, p.height * 2);
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, 0);
    Put32(out, p.width * p.height * 4 + maskRow * p.height);
    for (int i = 0; i < 4; ++i) Put32(out, 0);
    for (int y = p.height - 1; y >= 0; --y)
        for (int x = 0; x < p.width; ++x) {
            const std::uint32_t argb = p.argb[y * p.width + x];
            out += static_cast<char>(argb & 0xFF);
            out += static_cast<char>((argb >> 8) & 0xFF);
            out += static_cast<char>((argb >> 16) & 0xFF);
            out += static_cast<char>((argb >> 24) & 0xFF);
        }
    for (int y = p.height - 1; y >= 0; --y) {
        std::string row(maskRow, '\0');
        for (int x = 0; x < p.width; ++x)
            if ((p.argb[y * p.width + x] >> 24) == 0) row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
        out += row;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: setup_icongen INPUT.xpm OUTPUT.ico\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    Picture picture;
    std::string error;
    if (!in.is_open() || !ParseXpm(text.str(), picture, error)) {
        std::cerr << "setup_icongen: " << argv[1] << ": " << (error.empty() ? "can not read" : error) << "\n";
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    const std::string bytes = IconBytes(picture);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
        std::cerr << "setup_icongen: can not write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
