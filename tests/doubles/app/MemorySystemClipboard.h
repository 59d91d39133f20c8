#pragma once

#include "app/Platform/SystemClipboard.h"

#include <QString>
#include <QStringList>

namespace pelk::test {

// A clipboard in memory. The test plays the other writers: `copyElsewhere`
// is another's copy (any other application, or other code of this one),
// `loseOwnership` a change whose notice never arrived, `countChange` a
// notice that ownership does not show.
class MemorySystemClipboard final : public SystemClipboard {
public:
    std::uint64_t changeCount() const override { return m_changeCount; }
    bool ownsContents() const override { return m_owned; }
    void write(std::unique_ptr<QMimeData> contents) override
    {
        m_contents = std::move(contents);
        m_owned = true;
        ++m_changeCount;
    }
    void clearContents() override
    {
        m_contents.reset();
        m_owned = false;
        ++m_changeCount;
        ++m_clears;
    }

    void copyElsewhere(const QString& text)
    {
        m_contents = std::make_unique<QMimeData>();
        m_contents->setText(text);
        m_owned = false;
        ++m_changeCount;
    }
    void loseOwnership() { m_owned = false; }
    void countChange() { ++m_changeCount; }

    bool isEmpty() const { return !m_contents; }
    QString text() const { return m_contents ? m_contents->text() : QString(); }
    QStringList formats() const { return m_contents ? m_contents->formats() : QStringList(); }
    QByteArray data(const QString& format) const { return m_contents ? m_contents->data(format) : QByteArray(); }
    // Our clears so far.
    int clears() const { return m_clears; }

private:
    std::unique_ptr<QMimeData> m_contents;
    std::uint64_t m_changeCount = 0;
    bool m_owned = false;
    int m_clears = 0;
};

} // namespace pelk::test
