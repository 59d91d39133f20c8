#include "app/Design/Strings.h"
#include "app/Model/IniDefaultsStore.h"
#include "app/Model/Preferences.h"
#include "app/Platform/KeyboardLayouts.h"
#include "core/Platform/DurableFile.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QCoreApplication>
#include <QSettings>

#include <cmath>
#include <cstdlib>
#include <string>

using namespace pelk;

namespace {

// No desktop keymap: key names fall back to their own.
class NoLayouts final : public KeyboardLayouts {
public:
    std::optional<QString> character(Layout, std::uint32_t, std::uint32_t) const override { return std::nullopt; }
};

// `value` written through `store` under `key` with the setter of its kind.
void write(DefaultsStore& store, const QString& key, const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        store.setBool(key, value.toBool());
        break;
    case QMetaType::LongLong:
        store.setInteger(key, value.toLongLong());
        break;
    case QMetaType::Double:
        store.setReal(key, value.toDouble());
        break;
    case QMetaType::QStringList:
        store.setStringList(key, value.toStringList());
        break;
    case QMetaType::QByteArray:
        store.setBytes(key, value.toByteArray());
        break;
    default:
        store.setString(key, value.toString());
        break;
    }
}

// A key as QSettings writes it: a key read from a file can keep slashes that
// writing folds ("/a", "a//b"), so it is found again under another name.
bool isWrittenForm(const QString& key)
{
    return !key.startsWith(u'/') && !key.endsWith(u'/') && !key.contains(QStringLiteral("//"));
}

bool isNaN(const QVariant& value) { return value.typeId() == QMetaType::Double && std::isnan(value.toDouble()); }

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The language setting reaches the application's texts.
    fuzz::startApplication<QCoreApplication>(argc, argv);
    return 0;
}

// The settings file (pelk.conf) as pelk reads it at launch: the store, the
// settings over it and every value read as each kind. What was read is then
// written to a new file and read again: it must come back as it was.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A folder of its own each time: QSettings keeps what it parsed of a
    // path for as long as the file's size and time look unchanged.
    static unsigned long run = 0;
    const std::filesystem::path folder = fuzz::scratchFolder() / std::to_string(run++);
    const std::filesystem::path copy = folder / "copy";
    std::filesystem::create_directories(copy);
    if (!DurableFile::write(ByteView(data, size), folder / "pelk.conf"))
        std::abort();
    {
        test::ManualMainQueue queue;
        NoLayouts layouts;
        IniDefaultsStore store(folder, queue);
        Strings strings{AppLanguage::english};
        Preferences preferences(store, layouts, strings, {QStringLiteral("en")});
        (void)preferences.shortcutDisplay();
        (void)preferences.scratchpadShortcutDisplay();

        QSettings listing(QString::fromStdString((folder / "pelk.conf").string()), QSettings::IniFormat);
        const QStringList keys = listing.allKeys();
        {
            IniDefaultsStore written(copy, queue);
            for (const QString& key : keys) {
                (void)store.integer(key);
                (void)store.real(key);
                (void)store.boolean(key);
                (void)store.string(key);
                (void)store.stringList(key);
                (void)store.bytes(key);
                if (store.isStored(key))
                    write(written, key, store.value(key));
            }
        }
        IniDefaultsStore reread(copy, queue);
        for (const QString& key : keys) {
            if (!store.isStored(key) || !isWrittenForm(key) || isNaN(store.value(key)))
                continue;
            if (reread.value(key) != store.value(key))
                std::abort();
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
