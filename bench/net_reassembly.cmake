# Received frames through the reassembly and the peer's copy, against plain copies.
ironmere_bench(net_reassembly SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_reassembly.cpp DEPS ironmere_net)
