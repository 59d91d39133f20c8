#pragma once

#include <filesystem>
#include <vector>

namespace pelk {

// A window that previews files, as the quick-look bridge drives it: the
// services reach the preview window only through this, so they need no
// widgets. Main thread only.
class PreviewPresenter {
public:
    virtual ~PreviewPresenter() = default;

    // Replaces the files shown (the first one is previewed) and reloads.
    virtual void setItems(const std::vector<std::filesystem::path>& files) = 0;
    // Whether the window is on screen.
    virtual bool isShowing() const = 0;
    // Brings the window in front of every other, leaving the keyboard where
    // it is.
    virtual void present() = 0;
    // Hides the window and forgets what it showed.
    virtual void closePreview() = 0;
};

} // namespace pelk
