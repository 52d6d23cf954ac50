/*
 * Maps undo stack positions to file names through stretches sorted by their first index. Loads
 * append, saves rename or insert at 0, and lookups also drop stretches starting past the stack's
 * end.
 */
#include "app/shell/undo_file_names.h"

#include <algorithm>

void UndoFileNames::Loaded(int index, const QString& path)
{
    // What followed index belonged to a redo branch the load replaced.
    std::erase_if(stretches_, [index](const Stretch& s) { return s.from >= index; });
    stretches_.push_back({ index, path });
}

void UndoFileNames::Saved(int index, const QString& path)
{
    // Finds the first stretch starting after index; its predecessor covers index. With starts 0
    // and 4, index 3 belongs to 0.
    const auto after = std::upper_bound(stretches_.begin(), stretches_.end(), index,
        [](int i, const Stretch& s) { return i < s.from; });
    if (after == stretches_.begin())
        stretches_.insert(after, { 0, path }); // the pattern had no file so far
    else
        std::prev(after)->path = path;
}

QString UndoFileNames::At(int index, int count)
{
    std::erase_if(stretches_, [count](const Stretch& s) { return s.from > count; });
    const auto after = std::upper_bound(stretches_.begin(), stretches_.end(), index,
        [](int i, const Stretch& s) { return i < s.from; });
    return after == stretches_.begin() ? QString() : std::prev(after)->path;
}
