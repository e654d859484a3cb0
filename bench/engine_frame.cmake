# One frame of the engine over many components, against a plain loop of virtual calls.
ironmere_bench(engine_frame SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine_frame.cpp DEPS ironmere_engine_core)
