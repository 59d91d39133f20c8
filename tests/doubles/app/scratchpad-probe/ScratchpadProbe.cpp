// Reads the scratchpad file of the drawer given as the one argument with
// its key from the Secret Service on the session bus, and prints its text,
// so an end-to-end test can open what pelk wrote the way pelk opens it.
// Exit status 0 with the text, 1 for anything but a readable page.
#include "app/Scratchpad/ScratchpadFile.h"

#include "core/Platform/Linux/SecretServiceKeychain.h"
#include "core/Vault/KeyManager.h"

#include <cstdio>
#include <string>
#include <variant>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: pelk_scratchpad_probe DRAWER\n", stderr);
        return 2;
    }
    pelk::SecretServiceKeychain keychain;
    const pelk::ScratchpadFile file =
        pelk::ScratchpadFile::live(keychain, argv[1], std::string(pelk::KeyManager::defaultAccount));
    // Reading a missing file makes an empty page: ask for the file first.
    std::FILE* exists = std::fopen(file.url.c_str(), "rb");
    if (!exists) {
        std::fputs("no file\n", stderr);
        return 1;
    }
    std::fclose(exists);
    const pelk::ScratchpadFile::Loaded loaded = file.load();
    const auto* page = std::get_if<pelk::ScratchpadFile::Page>(&loaded);
    if (!page) {
        std::fputs(std::holds_alternative<pelk::ScratchpadFile::SetAside>(loaded) ? "set aside\n" : "unavailable\n",
                   stderr);
        return 1;
    }
    const QByteArray text = page->text.toUtf8();
    std::fwrite(text.constData(), 1, std::size_t(text.size()), stdout);
    std::fputc('\n', stdout);
    return 0;
}
