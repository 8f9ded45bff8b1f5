#pragma once
// The table of views by id and by the caller window each one is bound to. Ids count up from
// 1 and are never reused in a process run. Thread-safe: one mutex guards the tables and the
// views' settings; it is never held while painting or calling back.

#include "platform/imaginglib/view.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace slidora::imaginglib {

class ViewStore {
public:
    /// A new view's id, or 0 when ids ran out.
    std::int32_t create();

    /// Applies `change` to the view's settings under the lock; false for an unknown id.
    bool update(std::int32_t id, const std::function<void(ViewSettings&)>& change);

    /// A copy of the view's settings; empty for an unknown id.
    std::optional<ViewSettings> settings(std::int32_t id) const;

    /// Binds the view to the window (a window shows one view; a view lives in one window).
    bool bind(std::int32_t id, ImWindow window);

    /// The view bound to the window and a copy of its settings; null for none.
    std::shared_ptr<View> viewInWindow(ImWindow window, ViewSettings& settings) const;

    struct StatusListener {
        std::int32_t view;
        ImStatusProc proc;
        void* user;
    };
    /// Forgets every view and its window; ids handed out stay used up.
    void clear();

    /// The status callbacks of the views that show the buffer.
    std::vector<StatusListener> listenersOf(std::int32_t buffer) const;

private:
    mutable std::mutex mMutex;
    std::map<std::int32_t, std::shared_ptr<View>> mViews;
    std::map<ImWindow, std::int32_t> mViewByWindow;
    std::int32_t mLastId = 0;
};

} // namespace slidora::imaginglib
