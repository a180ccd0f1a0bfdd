// The heap of a program that reads large automata.
#pragma once

namespace tq5 {

// Called first thing in main. Reading a large automaton touches tens of
// megabytes of heap, and on a virtual machine each 4 KiB page the kernel
// maps costs microseconds: the heap's first stretch is reserved at once
// and advised to be mapped in huge pages where the system allows it (the
// memory is still only taken as it is touched); freed memory stays with
// the process instead of going back to the system and faulting in again.
void prepare_large_heap();

}
