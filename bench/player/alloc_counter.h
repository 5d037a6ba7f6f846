#pragma once
// Heap allocations made by this process so far (the benchmark binary replaces the global operator new).
long AllocationCount();
