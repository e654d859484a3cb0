# Arbitrary frames from the rank server through the rank session's reader and dispatcher.
if(TARGET ironmere_rank AND TARGET ironmere_scenes)
  ironmere_fuzz(rank_replies SOURCES ${CMAKE_CURRENT_LIST_DIR}/rank_replies.cpp
    DEPS ironmere_scenes ironmere_rank)
endif()
