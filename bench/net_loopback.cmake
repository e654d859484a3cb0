# Frames per second through the client's send path over loopback, against a blocking loop.
ironmere_bench(net_loopback SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_loopback.cpp DEPS ironmere_net)
