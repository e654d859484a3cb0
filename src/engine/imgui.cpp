#include "engine/imgui.hpp"

#include <algorithm>

#include "engine/input_frame.hpp"

namespace engine {

GuiElement& ImmediateGui::add(GuiElementKind kind, const GuiRect& rect, std::string_view text) {
    GuiElement& e = building_.emplace_back();
    e.kind = kind;
    e.rect = rect;
    e.text = std::string(text);
    e.depth = depth_;
    return e;
}

void ImmediateGui::box(const GuiRect& rect, std::string_view text) {
    add(GuiElementKind::box, rect, text);
}

void ImmediateGui::label(const GuiRect& rect, std::string_view text) {
    add(GuiElementKind::label, rect, text);
}

bool ImmediateGui::button(const GuiRect& rect, std::string_view text) {
    add(GuiElementKind::button, rect, text);
    const auto it = std::find(presses_.begin(), presses_.end(), text);
    if (it == presses_.end()) {
        return false;
    }
    presses_.erase(it);
    return true;
}

Vector2 ImmediateGui::begin_scroll_view(const GuiRect& rect, Vector2 scroll_position,
                                        const GuiRect& content) {
    // Nothing is clipped or scrolled; the content and position are recorded for readers.
    GuiElement& e = add(GuiElementKind::scroll_view_begin, rect, {});
    e.content = content;
    e.scroll_position = scroll_position;
    ++depth_;
    return scroll_position;
}

void ImmediateGui::end_scroll_view() {
    if (depth_ > 0) {
        --depth_;
    }
    add(GuiElementKind::scroll_view_end, GuiRect{}, {});
}

void ImmediateGui::begin_pass() {
    building_.clear();
    depth_ = 0;
}

void ImmediateGui::end_pass() {
    shown_.swap(building_);
    building_.clear();
    depth_ = 0;
    // A press is for the pass after it; one that met no button of its label is dropped.
    presses_.clear();
}

void ImmediateGui::press(std::string_view label) {
    presses_.emplace_back(label);
}

bool ImmediateGui::has_button(std::string_view label) const {
    return std::any_of(shown_.begin(), shown_.end(), [&](const GuiElement& e) {
        return e.kind == GuiElementKind::button && e.text == label;
    });
}

std::vector<std::string> ImmediateGui::button_labels() const {
    std::vector<std::string> out;
    for (const GuiElement& e : shown_) {
        if (e.kind == GuiElementKind::button) {
            out.push_back(e.text);
        }
    }
    return out;
}

std::vector<std::string> ImmediateGui::labels() const {
    std::vector<std::string> out;
    for (const GuiElement& e : shown_) {
        if (e.kind == GuiElementKind::label) {
            out.push_back(e.text);
        }
    }
    return out;
}

void ImmediateGui::reset() {
    building_.clear();
    shown_.clear();
    presses_.clear();
    depth_ = 0;
}

ImmediateGui& gui() {
    static ImmediateGui instance;
    return instance;
}

namespace {

LiveList<GuiBehaviour>& gui_behaviours() {
    static LiveList<GuiBehaviour> list;
    return list;
}

}  // namespace

void GuiBehaviour::on_enable() {
    install_frame_passes();
    gui_behaviours().add(this);
}

void GuiBehaviour::on_disable() {
    gui_behaviours().remove(this);
}

void run_gui_pass() {
    ImmediateGui& g = gui();
    g.begin_pass();
    gui_behaviours().for_each_active([&g](GuiBehaviour& b) { b.on_gui(g); });
    g.end_pass();
}

}  // namespace engine
