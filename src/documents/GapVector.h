/*
 * Keeps every element in one std::vector with an unused stretch, the gap, between physical
 * positions m_gapStart and m_gapEnd. A logical index below m_gapStart is its own position; any
 * other is shifted past the gap. Each insertion or erasure first calls makeGap, which slides the
 * gap to the edit point by moving only the elements between the old and new places, and widens it
 * when needed. Insertions then fill the gap from its start, and erasures widen it over the erased
 * elements. Iterators hold an owner and a logical index, not a position in the array, so they stay
 * usable while the gap moves.
 */
#pragma once

#include <algorithm>
#include <compare>
#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <utility>
#include <vector>

// A sequence with a vector's interface (the part documents use) whose
// insertions and erasures cost the distance from the previous one, not the
// distance to the end: the elements sit in one array around a gap that
// moves to where the sequence changes. Edits that walk through a long
// document in order (a merge pasting under each heading) then cost what
// they touch.
template <typename T>
class GapVector
{
    // Every dereference goes through the owner's operator[], so it pays the gap test each time.
    // After an insertion or erasure before its index, an iterator names whichever element now has
    // that index.
    template <bool Const>
    class Iter
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using Owner = std::conditional_t<Const, const GapVector, GapVector>;
        using pointer = std::conditional_t<Const, const T *, T *>;
        using reference = std::conditional_t<Const, const T &, T &>;

        Iter() = default;
        Iter(Owner *owner, difference_type index) : m_owner(owner), m_index(index) {}
        // Enabled only for the const variant, so a mutable iterator converts to a const one, which
        // lets begin() or end() be passed to erase and insert, but not the other way round.
        template <bool C = Const, typename = std::enable_if_t<C>>
        Iter(const Iter<false> &other) : m_owner(other.m_owner), m_index(other.m_index) {}

        reference operator*() const { return (*m_owner)[size_t(m_index)]; }
        pointer operator->() const { return &(*m_owner)[size_t(m_index)]; }
        reference operator[](difference_type n) const { return (*m_owner)[size_t(m_index + n)]; }
        Iter &operator++() { ++m_index; return *this; }
        Iter operator++(int) { Iter t = *this; ++m_index; return t; }
        Iter &operator--() { --m_index; return *this; }
        Iter operator--(int) { Iter t = *this; --m_index; return t; }
        Iter &operator+=(difference_type n) { m_index += n; return *this; }
        Iter &operator-=(difference_type n) { m_index -= n; return *this; }
        friend Iter operator+(Iter it, difference_type n) { return it += n; }
        friend Iter operator+(difference_type n, Iter it) { return it += n; }
        friend Iter operator-(Iter it, difference_type n) { return it -= n; }
        friend difference_type operator-(const Iter &a, const Iter &b) { return a.m_index - b.m_index; }
        // Only the index is compared, which is enough for iterators of the same container.
        friend bool operator==(const Iter &a, const Iter &b) { return a.m_index == b.m_index; }
        friend std::strong_ordering operator<=>(const Iter &a, const Iter &b) { return a.m_index <=> b.m_index; }

    private:
        friend class GapVector;
        template <bool>
        friend class Iter;
        Owner *m_owner = nullptr;
        difference_type m_index = 0;
    };

public:
    using value_type = T;
    using size_type = size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T &;
    using const_reference = const T &;
    using iterator = Iter<false>;
    using const_iterator = Iter<true>;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    GapVector() = default;
    GapVector(std::initializer_list<T> items) : m_data(items) {}

    // m_data also holds the gap's slots, so the element count excludes them.
    size_t size() const { return m_data.size() - gap(); }
    bool empty() const { return size() == 0; }
    // Example: with 10 slots and the gap at [4, 7), index 3 is slot 3 and index 4 is slot 7.
    T &operator[](size_t i) { return m_data[i < m_gapStart ? i : i + gap()]; }
    const T &operator[](size_t i) const { return m_data[i < m_gapStart ? i : i + gap()]; }
    T &at(size_t i) { return (*this)[checked(i)]; }
    const T &at(size_t i) const { return (*this)[checked(i)]; }
    T &front() { return (*this)[0]; }
    const T &front() const { return (*this)[0]; }
    T &back() { return (*this)[size() - 1]; }
    const T &back() const { return (*this)[size() - 1]; }

    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, difference_type(size())); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, difference_type(size())); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    reverse_iterator rbegin() { return reverse_iterator(end()); }
    reverse_iterator rend() { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

    // Also moves the gap to the end, so later appends fill it without growing.
    void reserve(size_t n)
    {
        if (n > size())
            makeGap(size(), n - size());
    }
    void clear()
    {
        // std::vector::clear keeps the capacity. Both gap bounds return to 0 so that indexes map
        // straight onto the empty array.
        m_data.clear();
        m_gapStart = m_gapEnd = 0;
    }
    // The copy is made as the argument, before makeGap moves anything, so an element of this same
    // vector is copied intact.
    void push_back(const T &item) { insertOne(size(), T(item)); }
    void push_back(T &&item) { insertOne(size(), std::move(item)); }
    void pop_back() { eraseRange(size() - 1, size()); }
    void resize(size_t n)
    {
        if (n < size()) {
            eraseRange(n, size());
            return;
        }
        // The gap is put at the end with at least `add` slots, which are then filled with
        // value-initialised elements.
        const size_t add = n - size();
        makeGap(size(), add);
        for (size_t k = 0; k < add; ++k)
            m_data[m_gapStart++] = T();
    }

    iterator erase(const_iterator first, const_iterator last)
    {
        eraseRange(size_t(first.m_index), size_t(last.m_index));
        return iterator(this, first.m_index);
    }
    iterator erase(const_iterator pos) { return erase(pos, pos + 1); }

    template <typename InputIt>
    iterator insert(const_iterator pos, InputIt first, InputIt last)
    {
        const size_t at = size_t(pos.m_index);
        // The count is measured first so that the gap is made once for the whole range.
        const size_t count = size_t(std::distance(first, last));
        makeGap(at, count);
        for (; first != last; ++first)
            m_data[m_gapStart++] = *first;
        return iterator(this, difference_type(at));
    }
    iterator insert(const_iterator pos, T item)
    {
        const size_t at = size_t(pos.m_index);
        insertOne(at, std::move(item));
        return iterator(this, difference_type(at));
    }

    friend bool operator==(const GapVector &a, const GapVector &b)
    {
        // The sizes are compared first because std::equal with three iterators reads as many
        // elements of b as a has.
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }

private:
    size_t gap() const { return m_gapEnd - m_gapStart; }
    size_t checked(size_t i) const
    {
        if (i >= size())
            throw std::out_of_range("GapVector::at");
        return i;
    }
    void insertOne(size_t at, T &&item)
    {
        makeGap(at, 1);
        m_data[m_gapStart++] = std::move(item);
    }
    // Moves the gap to `at` and makes it at least `count` long.
    void makeGap(size_t at, size_t count)
    {
        // With no gap, any position can hold it, so it is simply placed at `at`.
        if (gap() == 0) {
            // Nothing to move (and moving an element onto itself would empty it).
            m_gapStart = m_gapEnd = at;
        } else if (at < m_gapStart) {
            // Gap to the left: the elements in [at, m_gapStart) move up to end at m_gapEnd.
            // Example: gap [4, 7) with at 2 moves slots 2 and 3 to 5 and 6, which leaves the gap
            // at [2, 5).
            std::move_backward(m_data.begin() + difference_type(at), m_data.begin() + difference_type(m_gapStart),
                               m_data.begin() + difference_type(m_gapEnd));
            m_gapEnd -= m_gapStart - at;
            m_gapStart = at;
        } else if (at > m_gapStart) {
            // Gap to the right: the n elements just after the gap move down to its start. Example:
            // gap [4, 7) with at 6 moves slots 7 and 8 to 4 and 5, which leaves the gap at [6, 9).
            const size_t n = at - m_gapStart;
            std::move(m_data.begin() + difference_type(m_gapEnd), m_data.begin() + difference_type(m_gapEnd + n),
                      m_data.begin() + difference_type(m_gapStart));
            m_gapStart += n;
            m_gapEnd += n;
        }
        if (gap() >= count)
            return;
        // Grow: the new gap takes half the size again, so appends and edits
        // in one place cost little on average.
        const size_t grow = std::max(count - gap(), size() / 2 + 8);
        const size_t tail = m_data.size() - m_gapEnd;
        m_data.reserve(m_data.size() + grow); // exactly: the gap is the growth room, the vector needs none of its own
        // New slots are appended at the end. The tail after the gap then moves to the very end, so
        // the appended room joins the gap.
        m_data.resize(m_data.size() + grow);
        std::move_backward(m_data.begin() + difference_type(m_gapEnd), m_data.begin() + difference_type(m_gapEnd + tail),
                           m_data.end());
        m_gapEnd += grow;
    }
    void eraseRange(size_t first, size_t last)
    {
        if (last <= first)
            return;
        // With the gap at `first`, the erased elements are the ones just after it, and widening
        // the gap over them removes them.
        makeGap(first, 0);
        for (size_t k = m_gapEnd; k < m_gapEnd + (last - first); ++k)
            m_data[k] = T(); // let go of what the erased elements held
        m_gapEnd += last - first;
    }

    // Slots inside the gap hold moved-from or value-initialised elements and are never read
    // through operator[].
    std::vector<T> m_data; // elements before the gap, the gap, elements after it
    size_t m_gapStart = 0;
    size_t m_gapEnd = 0;
};
