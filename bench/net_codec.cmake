# Building and copying one movement report against one 1024-byte copy.
ironmere_bench(net_codec SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_codec.cpp DEPS ironmere_net)
