// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// A growable array in memory pages of its own, for the ink bits of an image, which grow as the
// raster is read and can be hundreds of megabytes.
//
// Growing remaps the pages instead of copying the elements, so the old and the new array are
// never in memory at once: a vector would hold both while it copies, half as much again as the
// bits themselves. Elements are trivially copyable and left uninitialised unless a value is
// given; pages never written are never touched.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

template <class T>
class PageArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

  public:
    PageArray() = default;
    PageArray(const PageArray&) = delete;
    PageArray& operator=(const PageArray&) = delete;
    PageArray(PageArray&& other) noexcept { swap(other); }
    PageArray& operator=(PageArray&& other) noexcept {
        PageArray gone(std::move(other));
        swap(gone);
        return *this;
    }
    ~PageArray() {
        if (data_ != nullptr) munmap(data_, bytes_);
    }

    T* data() { return data_; }
    const T* data() const { return data_; }
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return bytes_ / sizeof(T); }
    bool empty() const { return size_ == 0; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }

    // Makes room for count elements; std::bad_alloc when the system has no more.
    void reserve(std::size_t count) {
        if (count <= capacity()) return;
        const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        if (count > (SIZE_MAX - page) / sizeof(T)) throw std::bad_alloc();
        const std::size_t bytes = (count * sizeof(T) + page - 1) / page * page;
        void* pages = data_ == nullptr ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                                              MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                                       : mremap(data_, bytes_, bytes, MREMAP_MAYMOVE);
        if (pages == MAP_FAILED) throw std::bad_alloc();
        data_ = static_cast<T*>(pages);
        bytes_ = bytes;
    }
    // Makes room for count elements, growing by half at least when it must: half rather than
    // double keeps the bits of a large image within their bound.
    void grow(std::size_t count) {
        if (count > capacity()) reserve(std::max(count, capacity() / 2 * 3));
    }
    // Makes room for count elements, doubling the array up to step_bytes and growing it by
    // step_bytes at a time past that: what the array holds beyond its need is then less than
    // a step, whatever its size.
    void grow_by_steps(std::size_t count, std::size_t step_bytes) {
        if (count <= capacity()) return;
        const std::size_t step = std::max<std::size_t>(1, step_bytes / sizeof(T));
        reserve(std::max(count, capacity() + std::min(std::max<std::size_t>(capacity(), 1), step)));
    }
    // New elements are left as the pages hold them.
    void resize(std::size_t count) {
        reserve(count);
        size_ = count;
    }
    void resize(std::size_t count, const T& value) {
        reserve(count);
        if (count > size_) std::fill(data_ + size_, data_ + count, value);
        size_ = count;
    }
    // Keeps the pages for what comes next.
    void clear() { size_ = 0; }

  private:
    void swap(PageArray& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(bytes_, other.bytes_);
    }

    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t bytes_ = 0;  // mapped
};
