// A scripted editor for the tests of velmora edit, built for each lane: what it does to the file
// it is given (its last argument) follows from a marker in the text.
//   editor:fail    exits with status 1
//   editor:same    writes the same bytes back
//   editor:break   replaces the text with an empty object
//   editor:change  becomes "editor:changed PATH", the path it was given
//   editor:spoil OTHER  becomes "editor:spoiled", and the file OTHER (up to the next quotation
//                 mark, with '/' between levels) gets one more byte, as another hand would
//                 change it while the editor runs
#include <fstream>
#include <iterator>
#include <string>

namespace {

bool Holds(const std::string& text, const std::string& marker) {
    return text.find(marker) != std::string::npos;
}

// The path as JSON text, so that the changed settings stay a document.
std::string JsonEscaped(const std::string& text) {
    std::string strEscaped;
    for (const char ch : text) {
        strEscaped += ch == '\\' || ch == '"' ? std::string("\\") + ch : std::string(1, ch);
    }
    return strEscaped;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return 2;
    }
    const std::string strPath = argv[argc - 1];
    std::ifstream in(strPath, std::ios::binary);
    std::string strText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    if (!in || Holds(strText, "editor:fail")) {
        return 1;
    }
    if (Holds(strText, "editor:break")) {
        strText = "{}\n";
    } else if (Holds(strText, "editor:spoil ")) {
        const std::string strMarker = "editor:spoil ";
        const std::size_t posMarker = strText.find(strMarker);
        const std::size_t posOther = posMarker + strMarker.size();
        const std::size_t posEnd = strText.find('"', posOther);
        std::ofstream(strText.substr(posOther, posEnd - posOther), std::ios::binary | std::ios::app)
            << "\n";
        strText.replace(posMarker, posEnd - posMarker, "editor:spoiled");
    } else if (Holds(strText, "editor:change")) {
        const std::string strMarker = "editor:change";
        strText.replace(strText.find(strMarker), strMarker.size(),
                        "editor:changed " + JsonEscaped(strPath));
    }
    std::ofstream out(strPath, std::ios::binary | std::ios::trunc);
    out << strText;
    return out.flush() ? 0 : 1;
}
