# The rank session's protocol on the client's codec, its reader's checks, the session and its
# windows in the lobby against a loopback peer, and the session against the stand-in rank
# server (a child process).
if(TARGET ironmere_rank)
  ironmere_test(rank_frame_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/rank_frames_test.cpp
    DEPS ironmere_rank)
endif()
