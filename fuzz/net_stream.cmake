# Bytes from a peer through the stream reassembly and every pop of the received packets.
ironmere_fuzz(net_stream SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_stream.cpp DEPS ironmere_net)
