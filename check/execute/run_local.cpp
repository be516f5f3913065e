// Runs cases in this process: on this model, and on an implementation called
// directly.
#include "execute/executor.h"

#include <cstring>

namespace psx::gte_check {

// Case c owns the ops from starts[c] up to starts[c + 1], so starts holds one entry more than
// there are cases: with starts {0, 3, 5}, case 1 runs ops 3 and 4. Results land at out_starts[c],
// so cases before `first` keep their slots but are not written.
void run_model(const Batch &batch, size_t first, std::vector<uint32_t> &out) {
    out.resize(batch.values());
    for (size_t c = first; c < batch.size(); ++c)
        run_model(batch.ops.data() + batch.starts[c], batch.starts[c + 1] - batch.starts[c],
                  out.data() + batch.out_starts[c]);
}

// Returns the first reason to refuse the table, or "" when there is none. The version is compared
// before any function pointer is read.
std::string validate(const psx_gte_check_impl *impl) {
    if (impl == nullptr)
        return "the implementation is null";
    if (impl->abi_version != PSX_GTE_CHECK_ABI_VERSION)
        return "its abi_version is " + std::to_string(impl->abi_version) + "; this checker needs " +
               std::to_string(PSX_GTE_CHECK_ABI_VERSION);
    const struct {
        bool missing;
        const char *name;
    } required[] = {{impl->create == nullptr, "create"},         {impl->destroy == nullptr, "destroy"},
                    {impl->read_data == nullptr, "read_data"},   {impl->write_data == nullptr, "write_data"},
                    {impl->read_ctrl == nullptr, "read_ctrl"},   {impl->write_ctrl == nullptr, "write_ctrl"},
                    {impl->command == nullptr, "command"}};
    for (const auto &r : required)
        if (r.missing)
            return std::string("its ") + r.name + " function is null";
    return "";
}

// Goes one step beyond validate(): makes one coprocessor and destroys it again, since a complete
// table can still fail to create.
std::string usable(const psx_gte_check_impl &impl) {
    std::string why = validate(&impl);
    if (!why.empty())
        return why;
    void *gte = impl.create();
    if (gte == nullptr)
        return "its create() returned null: it made no coprocessor";
    impl.destroy(gte);
    return "";
}

namespace {

class InProcess final : public Executor {
  public:
    explicit InProcess(const psx_gte_check_impl &impl)
        : impl_(impl), name_(impl.name != nullptr ? impl.name : "(unnamed)") {}

    // Only remembers the batch, which must stay alive and unchanged until wait() has run it.
    void submit(const Batch &batch, size_t first) override {
        batch_ = &batch;
        first_ = first;
    }
    // Does all the work, on the caller's thread. The returned pointer is into values_, so the next
    // wait() may invalidate it.
    const uint32_t *wait(std::vector<Outcome> &outcomes) override {
        const Batch &b = *batch_;
        values_.resize(b.values());
        outcomes.assign(b.size(), Outcome{});
        for (size_t c = first_; c < b.size(); ++c) {
            run_ops(impl_, b.ops.data() + b.starts[c], b.starts[c + 1] - b.starts[c], values_.data() + b.out_starts[c],
                    [](size_t) {});
            // Reached only if run_ops returns: a crash would end this process too, so no other
            // ending is recorded here.
            outcomes[c].ended = Outcome::ran;
        }
        return values_.data();
    }
    const std::string &name() const override { return name_; }
    // unr_divide is optional: validate() does not require it.
    bool has_divider() const override { return impl_.unr_divide != nullptr; }

  private:
    // Held by reference, so the implementation must outlive this executor.
    const psx_gte_check_impl &impl_;
    std::string name_;
    const Batch *batch_ = nullptr;
    size_t first_ = 0;
    std::vector<uint32_t> values_;
};

} // namespace

std::unique_ptr<Executor> in_process(const psx_gte_check_impl &impl) { return std::make_unique<InProcess>(impl); }

} // namespace psx::gte_check
