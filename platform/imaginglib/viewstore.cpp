/*
 * Keeps views in two maps that must agree: id to view, and window to id. bind() writes both sides
 * of a pairing and clear() empties both, so an id found through a window is looked up without a
 * check. Settings are handed out as copies, which later changes don't touch.
 */
#include "platform/imaginglib/viewstore.h"

#include <limits>

namespace slidora::imaginglib {

void ViewStore::clear() {
    // Swapped out under the lock but released after it is dropped, so no view's destructor runs
    // here with the mutex held.
    std::map<std::int32_t, std::shared_ptr<View>> released;
    {
        const std::lock_guard lock(mMutex);
        released.swap(mViews);
        mViewByWindow.clear();
    }
}

std::int32_t ViewStore::create() {
    const std::lock_guard lock(mMutex);
    if (mLastId == std::numeric_limits<std::int32_t>::max()) return 0;
    ++mLastId;
    mViews.emplace(mLastId, std::make_shared<View>(mLastId));
    return mLastId;
}

bool ViewStore::update(std::int32_t id, const std::function<void(ViewSettings&)>& change) {
    const std::lock_guard lock(mMutex);
    const auto it = mViews.find(id);
    if (it == mViews.end()) return false;
    // Runs with the non-recursive mutex held, so `change` must not call back into this store.
    change(it->second->settings);
    return true;
}

std::optional<ViewSettings> ViewStore::settings(std::int32_t id) const {
    const std::lock_guard lock(mMutex);
    const auto it = mViews.find(id);
    if (it == mViews.end()) return std::nullopt;
    return it->second->settings;
}

bool ViewStore::bind(std::int32_t id, ImWindow window) {
    const std::lock_guard lock(mMutex);
    const auto it = mViews.find(id);
    if (it == mViews.end()) return false;
    ViewSettings& settings = it->second->settings;
    // Both old pairings go before the new one is stored: with view 1 in A and view 2 in B, binding
    // 1 to B erases A's entry and leaves view 2 without a window.
    if (settings.window) mViewByWindow.erase(*settings.window);
    const auto previous = mViewByWindow.find(window);
    if (previous != mViewByWindow.end()) mViews.at(previous->second)->settings.window.reset();
    settings.window = window;
    mViewByWindow[window] = id;
    return true;
}

std::shared_ptr<View> ViewStore::viewInWindow(ImWindow window, ViewSettings& settings) const {
    const std::lock_guard lock(mMutex);
    const auto bound = mViewByWindow.find(window);
    if (bound == mViewByWindow.end()) return nullptr;
    const std::shared_ptr<View>& view = mViews.at(bound->second);
    settings = view->settings;
    return view;
}

std::vector<ViewStore::StatusListener> ViewStore::listenersOf(std::int32_t buffer) const {
    std::vector<StatusListener> listeners;
    const std::lock_guard lock(mMutex);
    for (const auto& [id, view] : mViews)
        if (view->settings.buffer == buffer && view->settings.statusProc != nullptr)
            listeners.push_back({id, view->settings.statusProc, view->settings.statusUser});
    return listeners;
}

} // namespace slidora::imaginglib
