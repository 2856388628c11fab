-- Neovim's own client, started by the README's recipe (the test's init.lua) for a template it
-- opens: the findings published, the hover on "@NAME(20)" of the caller section, the code
-- actions on the line of "@HOUER", and the end of the session. Every result is written, one per
-- line, to the file the test reads.
local template, result = os.getenv('QUORVIN_TEMPLATE'), os.getenv('QUORVIN_RESULT')
local out = {}
local function note(text) table.insert(out, (text:gsub('\n', ' '))) end
local function finish()
  local file = io.open(result, 'w')
  file:write(table.concat(out, '\n') .. '\n')
  file:close()
  vim.cmd('qall!')
end

vim.cmd('edit ' .. vim.fn.fnameescape(template))
local buffer = vim.api.nvim_get_current_buf()
note('filetype ' .. vim.bo.filetype .. ' fileencoding ' .. vim.bo.fileencoding)
vim.wait(10000, function() return #vim.diagnostic.get(buffer) > 0 end, 20)
for _, found in ipairs(vim.diagnostic.get(buffer)) do
  local code = found.code or (found.user_data and found.user_data.lsp and found.user_data.lsp.code) or '?'
  note(string.format('diagnostic %d:%d %s %s', found.lnum + 1, found.col + 1, code, found.message))
end

local lines = vim.api.nvim_buf_get_lines(buffer, 0, -1, true)
local in_callers = false
for number, line in ipairs(lines) do
  in_callers = (in_callers or line == '[USER]') and line ~= '[HEADER_END]'
  local column = line:find('@NAME(20)', 1, true)
  if in_callers and column then
    -- The cursor on the "A" of the macro, in the client's own position encoding.
    vim.api.nvim_win_set_cursor(0, { number, column + 1 })
    local params = vim.lsp.util.make_position_params()
    for _, answer in pairs(vim.lsp.buf_request_sync(buffer, 'textDocument/hover', params, 10000) or {}) do
      if answer.result then note('hover ' .. answer.result.contents.value) end
    end
  end
  column = line:find('@HOUER', 1, true)
  if column then
    vim.api.nvim_win_set_cursor(0, { number, column })
    local params = vim.lsp.util.make_range_params()
    params.context = { diagnostics = {} }
    for _, answer in pairs(vim.lsp.buf_request_sync(buffer, 'textDocument/codeAction', params, 10000) or {}) do
      for _, action in ipairs(answer.result or {}) do note('action ' .. action.title) end
    end
  end
end

local clients = (vim.lsp.get_clients or vim.lsp.get_active_clients)()
for _, client in ipairs(clients) do vim.lsp.stop_client(client.id) end
vim.wait(10000, function() return #(vim.lsp.get_clients or vim.lsp.get_active_clients)() == 0 end, 20)
note('clients ' .. #clients)
finish()
