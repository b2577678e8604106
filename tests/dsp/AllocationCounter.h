#pragma once

/** Heap allocations made so far by this thread (global operator new is replaced in this binary). */
long AllocationCount();
