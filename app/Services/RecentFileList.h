#pragma once

// moc cannot parse the standard headers the core headers reach; its output
// includes this header whole.
#ifndef Q_MOC_RUN
#include "app/Model/RecentFile.h"
#endif

#include <QImage>
#include <QObject>

#include <filesystem>
#include <memory>
#include <vector>

namespace pelk {

class SecurityScopedAccess;

// The few files touched most recently, as the panel's default list shows
// them: started while that list shows, stopped otherwise. RecentFiles is
// the one the application runs. Main thread only.
class RecentFileList : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Starts the search when recent files are on and none runs.
    virtual void start() = 0;
    // Stops the search, drops what it would still publish and empties the list.
    virtual void stop() = 0;
    // Readies what the first search needs, while the panel warms up.
    virtual void warmUp() = 0;

    // Newest first.
    virtual const std::vector<RecentFile>& files() const = 0;
    // The icon made for the file when it was published; a null image when none.
    virtual QImage icon(const RecentFile& file) const = 0;
    // The folder access held for the folder that holds `url`; none when no
    // access is held for it.
    virtual std::shared_ptr<const SecurityScopedAccess> access(const std::filesystem::path& url) const = 0;

Q_SIGNALS:
    void filesChanged(const std::vector<pelk::RecentFile>& files);
    // After a change of the settings stopped the search; the owner decides
    // whether to start again.
    void settingsChanged();
};

} // namespace pelk
