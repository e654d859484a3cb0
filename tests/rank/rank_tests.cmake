# The rank session's protocol on the client's codec, its reader's checks, the session and its
# windows in the lobby against a loopback peer, and the session against the stand-in rank
# server (a child process).
if(TARGET ironmere_rank)
  ironmere_test(rank_frame_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/rank_frames_test.cpp
    DEPS ironmere_rank)
endif()
if(TARGET ironmere_rank AND TARGET ironmere_scenes)
  ironmere_test(rank_session_tests
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/rank_session_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/rank_windows_test.cpp
      ${IRONMERE_SOURCE_DIR}/tests/net/loopback_server.cpp
    DEPS ironmere_scenes ironmere_rank ironmere_lobby ironmere_record ironmere_engine
    LABELS threads)
endif()
if(TARGET ironmere_rank AND TARGET ironmere_scenes AND TARGET ironmere-rank-server
   AND TARGET ironmere_test_support)
  ironmere_test(rank_server_session_tests
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/rank_server_test.cpp
      ${IRONMERE_SOURCE_DIR}/tests/net/loopback_server.cpp
    DEPS ironmere_scenes ironmere_rank ironmere_test_support
    LABELS threads
    TIMEOUT 180)
  add_dependencies(rank_server_session_tests ironmere-rank-server)
endif()
