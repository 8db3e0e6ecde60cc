// A stand-in for a file manager: writes its arguments, one a line, to the file that
// $VOLDEX_RECORD_ARGS names. The file appears whole (written aside, then renamed), so a test
// that waits for it never reads half of it.
#include <cstdlib>
#include <filesystem>
#include <fstream>

int main(int argc, char *argv[])
{
    const char *target = std::getenv("VOLDEX_RECORD_ARGS");
    if (!target) {
        return 2;
    }
    const std::filesystem::path path(target);
    std::filesystem::path aside = path;
    aside += ".part";
    {
        std::ofstream out(aside, std::ios::binary);
        for (int i = 1; i < argc; ++i) {
            out << argv[i] << '\n';
        }
        if (!out) {
            return 1;
        }
    }
    std::filesystem::rename(aside, path);
    return 0;
}
