// SPDX-License-Identifier: MIT
// Choosing the menus' access letters, as many captions as possible each getting one.
#include "access_letters.h"

#include <QHash>

#include <algorithm>

#include <vector>

namespace {

using Key = char16_t;

// The keys a caption can take, in the order of its characters, each once.
std::vector<Key> candidate_keys(const QString& caption)
{
    std::vector<Key> keys;
    for (const QChar character : caption) {
        if (!character.isLetterOrNumber())
            continue;
        const Key key = character.toCaseFolded().unicode();
        if (std::find(keys.begin(), keys.end(), key) == keys.end())
            keys.push_back(key);
    }
    return keys;
}

// Maximum matching of captions to keys (augmenting paths), so that as many captions as the
// letters allow get a letter of their own. A caption takes a free key of its own before it
// asks an earlier caption to move, so that earlier captions keep their first letters wherever
// possible.
class KeyMatching {
public:
    explicit KeyMatching(const std::vector<std::vector<Key>>& keys) : keys_(keys), chosen_(keys.size(), -1) {}

    void assign_all()
    {
        for (int item = 0; item < static_cast<int>(keys_.size()); ++item) {
            QHash<Key, bool> visited;
            assign(item, visited);
        }
    }

    // The key chosen for the caption, or -1.
    int chosen(int item) const { return chosen_[static_cast<std::size_t>(item)]; }

private:
    bool assign(int item, QHash<Key, bool>& visited)
    {
        const auto& keys = keys_[static_cast<std::size_t>(item)];
        for (const Key key : keys) {
            if (!owner_.contains(key)) {
                take(item, key);
                return true;
            }
        }
        for (const Key key : keys) {
            if (visited.value(key))
                continue;
            visited.insert(key, true);
            if (assign(owner_.value(key), visited)) {
                take(item, key);
                return true;
            }
        }
        return false;
    }

    void take(int item, Key key)
    {
        owner_.insert(key, item);
        chosen_[static_cast<std::size_t>(item)] = key;
    }

    const std::vector<std::vector<Key>>& keys_;
    std::vector<int> chosen_;
    QHash<Key, int> owner_;
};

QString escaped(QStringView text) { return text.toString().replace(u'&', QStringLiteral("&&")); }

QString marked(const QString& caption, int key)
{
    if (key < 0)
        return escaped(caption);
    for (qsizetype at = 0; at < caption.size(); ++at) {
        if (caption[at].isLetterOrNumber() && caption[at].toCaseFolded().unicode() == key)
            return escaped(QStringView(caption).left(at)) + u'&' + escaped(QStringView(caption).mid(at));
    }
    return escaped(caption);
}

} // namespace

QStringList with_access_letters(const QStringList& captions)
{
    std::vector<std::vector<Key>> keys;
    keys.reserve(static_cast<std::size_t>(captions.size()));
    for (const QString& caption : captions)
        keys.push_back(candidate_keys(caption));

    KeyMatching matching(keys);
    matching.assign_all();

    QStringList result;
    for (qsizetype item = 0; item < captions.size(); ++item) {
        int key = matching.chosen(static_cast<int>(item));
        const auto& own = keys[static_cast<std::size_t>(item)];
        if (key < 0 && !own.empty())
            key = own.front();
        result << marked(captions[item], key);
    }
    return result;
}
