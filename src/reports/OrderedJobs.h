#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

/**
 * Jobs 0 to `jobs` - 1 run on up to `threads` threads, taken in order, while the caller waits for each in turn and
 * uses what it made; with one thread they run on the caller's as it waits. Jobs not yet started when it is destroyed
 * are left; those running are waited for.
 */
class OrderedJobs {
public:
    OrderedJobs(int jobs, int threads, std::function<void(int)> job)
        : m_jobs(jobs), m_job(std::move(job)), m_ready(size_t(std::max(jobs, 0)), 0)
    {
        if (threads <= 1)
            return;
        for (int t = 0; t < std::min(threads, jobs); ++t)
            m_pool.emplace_back([this] { work(); });
    }
    ~OrderedJobs() { stop(); }
    /** Leaves the jobs not yet started and waits for those running. */
    void stop()
    {
        m_stop = true;
        m_pool.clear();
    }
    OrderedJobs(const OrderedJobs&) = delete;
    OrderedJobs& operator=(const OrderedJobs&) = delete;
    /** Returns once job `k` is done. */
    void wait(int k)
    {
        if (m_pool.empty()) {
            for (; m_next < m_jobs && m_next <= k; ++m_next)
                m_job(m_next);
            return;
        }
        std::unique_lock<std::mutex> guard(m_lock);
        m_finished.wait(guard, [&] { return m_ready[size_t(k)] != 0; });
    }

private:
    void work()
    {
        for (int k; !m_stop.load(std::memory_order_relaxed) && (k = m_taken.fetch_add(1)) < m_jobs;) {
            m_job(k);
            const std::lock_guard<std::mutex> guard(m_lock);
            m_ready[size_t(k)] = 1;
            m_finished.notify_all();
        }
    }
    const int m_jobs;
    const std::function<void(int)> m_job;
    std::vector<char> m_ready;
    std::mutex m_lock;
    std::condition_variable m_finished;
    std::atomic<int> m_taken{0};
    std::atomic<bool> m_stop{false};
    int m_next = 0;                   // the next job to run on the caller's thread, without a pool
    std::vector<std::jthread> m_pool; // last: joined before the members its threads use are gone
};
