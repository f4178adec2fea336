#include "alloc_counter.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace quibrex::alloc {

namespace {

bool recording = false;
size_t allocations = 0;
size_t releases = 0;
size_t count = 0;
Event events[kCapacity];

void Note(bool allocation, uintptr_t address, size_t bytes) {
  if (!recording || address == 0) return;
  const void* const block = reinterpret_cast<const void*>(address);
  (allocation ? allocations : releases) += 1;
  if (count < kCapacity) events[count] = {allocation, block, bytes};
  ++count;
}

void* Allocate(size_t bytes) {
  void* block = std::malloc(bytes == 0 ? 1 : bytes);
  if (block == nullptr) throw std::bad_alloc();
  Note(true, reinterpret_cast<uintptr_t>(block), bytes);
  return block;
}

void Release(void* block) {
  Note(false, reinterpret_cast<uintptr_t>(block), 0);
  std::free(block);
}

}  // namespace

void Start() {
  allocations = releases = count = 0;
  recording = true;
}
void Stop() {
  recording = false;
}
size_t EventCount() {
  return count < kCapacity ? count : kCapacity;
}
const Event& EventAt(size_t index) {
  return events[index];
}
size_t Allocations() {
  return allocations;
}
size_t Releases() {
  return releases;
}

}  // namespace quibrex::alloc

void* operator new(size_t bytes) {
  return quibrex::alloc::Allocate(bytes);
}
void* operator new[](size_t bytes) {
  return quibrex::alloc::Allocate(bytes);
}
void operator delete(void* block) noexcept {
  quibrex::alloc::Release(block);
}
void operator delete[](void* block) noexcept {
  quibrex::alloc::Release(block);
}
void operator delete(void* block, size_t) noexcept {
  quibrex::alloc::Release(block);
}
void operator delete[](void* block, size_t) noexcept {
  quibrex::alloc::Release(block);
}
